// Text channels over host files: the PC run time's line rules for reading,
// CR LF for writing, whole 12000-byte buffers per system call, safe saving,
// and the whole-file operations. Failures become the pending I/O result.
#include "common/dosfile.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/dosname.h"
#include "common/ioresult.h"

namespace {

constexpr uint8_t CR = 13, LF = 10, CtrlZ = 26;

// DOS run-time errors for misuse of a channel.
constexpr int ErrNotOpen = 103, ErrNotForInput = 104, ErrNotForOutput = 105;

struct FaultState {
  bool read = false, write = false, diskFull = false, sync = false;
  uint64_t readLeft = 0, writeLeft = 0;
};
FaultState faults;

// read(2) with the injected read fault applied.
ssize_t HostRead(int fd, uint8_t* buf, size_t n) {
  if (faults.read) {
    if (faults.readLeft == 0) {
      errno = EIO;
      return -1;
    }
    n = static_cast<size_t>(std::min<uint64_t>(n, faults.readLeft));
  }
  ssize_t r;
  do r = read(fd, buf, n);
  while (r < 0 && errno == EINTR);
  if (r > 0 && faults.read) faults.readLeft -= static_cast<uint64_t>(r);
  return r;
}

// Writes all n bytes; false with errno set when that fails.
bool HostWriteAll(int fd, const uint8_t* buf, size_t n) {
  size_t allowed = n;
  int faultErr = 0;
  if (faults.write && n > faults.writeLeft) {
    allowed = 0;
    faultErr = EIO;
  } else if (faults.diskFull && n > faults.writeLeft) {
    allowed = static_cast<size_t>(faults.writeLeft);
    faultErr = ENOSPC;
  }
  if (faults.write || faults.diskFull) faults.writeLeft -= allowed;
  size_t done = 0;
  while (done < allowed) {
    ssize_t w = write(fd, buf + done, allowed - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  if (faultErr) {
    errno = faultErr;
    return false;
  }
  return true;
}

bool HostSync(int fd) {
  if (faults.sync) {
    errno = EIO;
    return false;
  }
  return fsync(fd) == 0;
}

std::string ParentDir(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

bool IsDir(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The DOS error for a failed operation on a path: a missing file in a
// missing directory is "path not found".
int PathError(const std::string& host, int err, bool duringWrite) {
  if (err == ENOENT && !IsDir(ParentDir(host))) return 3;
  return DosErrorFromErrno(err, duringWrite);
}

// The host path of a DOS name, or "" with the error left pending.
std::string HostOrError(const std::string& dosName) {
  std::string host = HostPath(dosName);
  if (host.empty()) SetIoError(OtherDrive(dosName) ? DosInvalidDriveError : 2);
  return host;
}

void ResetChannel(TextChannel& ch) {
  ch.fd = -1;
  ch.writing = false;
  ch.ended = false;
  ch.bytes = false;
  ch.pos = ch.len = ch.stop = 0;
  ch.base = 0;
}

// Where the data of the buffer ends for the line reader: the first Ctrl-Z at
// or after from, or the buffer's end.
size_t FindStop(const TextChannel& ch, size_t from) {
  if (ch.bytes) return ch.len;
  const void* z = std::memchr(ch.buf + from, CtrlZ, ch.len - from);
  return z ? static_cast<size_t>(static_cast<const uint8_t*>(z) - ch.buf) : ch.len;
}

void OpenedFor(TextChannel& ch, int fd, bool writing) {
  ResetChannel(ch);
  ch.fd = fd;
  ch.writing = writing;
  ch.failed = false;
  ch.tempPath.clear();
  ch.targetPath.clear();
}

// Writes out the buffer; a failure marks the channel and is left pending.
void WriteBuffer(TextChannel& ch) {
  if (ch.len == 0) return;
  bool ok = HostWriteAll(ch.fd, ch.buf, ch.len);
  int err = errno;
  ch.base += ch.len;
  ch.len = 0;
  if (!ok) {
    ch.failed = true;
    SetIoError(DosErrorFromErrno(err, true));
  }
}

// Appends bytes to the output buffer, writing it out each time it is full.
void AppendBytes(TextChannel& ch, const char* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    size_t k = std::min(ch.bufSize - ch.len, n - done);
    std::memcpy(ch.buf + ch.len, data + done, k);
    ch.len += k;
    done += k;
    if (ch.len == ch.bufSize) WriteBuffer(ch);
  }
}

// Makes sure a byte is in the buffer; false at the end of the file (or after
// a read error, so that loops over EofText end).
bool Fill(TextChannel& ch) {
  if (ch.pos < ch.len) return true;
  if (ch.ended) return false;
  ch.base += ch.len;
  ch.pos = ch.len = 0;
  ssize_t r = HostRead(ch.fd, ch.buf, ch.bufSize);
  if (r < 0) {
    SetIoError(DosErrorFromErrno(errno, false));
    ch.ended = true;
    return false;
  }
  if (r == 0) {
    ch.ended = true;
    return false;
  }
  ch.len = static_cast<size_t>(r);
  ch.stop = FindStop(ch, 0);
  return true;
}

bool ReadyForInput(TextChannel& ch) {
  if (ch.fd < 0) {
    SetIoError(ErrNotOpen);
    return false;
  }
  if (ch.writing) {
    SetIoError(ErrNotForInput);
    return false;
  }
  return true;
}

bool ReadyForOutput(TextChannel& ch) {
  if (ch.fd < 0) {
    SetIoError(ErrNotOpen);
    return false;
  }
  if (!ch.writing) {
    SetIoError(ErrNotForOutput);
    return false;
  }
  return true;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Ends a safe save that cannot be committed: the new file goes, the user's
// file stays.
void DropSafeSave(TextChannel& ch) {
  if (ch.fd >= 0) close(ch.fd);
  if (!ch.tempPath.empty()) unlink(ch.tempPath.c_str());
  ResetChannel(ch);
  ch.tempPath.clear();
  ch.targetPath.clear();
}

}  // namespace

void AssignText(TextChannel& ch, const std::string& dosName) { ch.name = dosName; }

void SetTextBuffer(TextChannel& ch, uint8_t* buffer, size_t size) {
  if (ch.fd >= 0 || !buffer || size < TextBufferSize) return;
  ch.buf = buffer;
  ch.bufSize = size;
}

bool IsOpen(const TextChannel& ch) { return ch.fd >= 0; }

void ResetText(TextChannel& ch) {
  if (ch.fd >= 0) CloseText(ch);
  std::string host = HostOrError(ch.name);
  if (host.empty()) return;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetIoError(PathError(host, errno, false));
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    SetIoError(5);
    return;
  }
  OpenedFor(ch, fd, false);
}

void ResetBytes(TextChannel& ch, bool forUpdate) {
  ResetText(ch);
  if (ch.fd < 0) return;
  ch.bytes = true;
  if (forUpdate && access(HostPath(ch.name).c_str(), W_OK) != 0) {
    CloseText(ch);
    SetIoError(5);
  }
}

size_t ReadBytes(TextChannel& ch, uint8_t* dest, size_t n) {
  if (!ReadyForInput(ch)) return 0;
  size_t done = 0;
  while (done < n && Fill(ch)) {
    size_t k = std::min(n - done, ch.len - ch.pos);
    std::memcpy(dest + done, ch.buf + ch.pos, k);
    ch.pos += k;
    done += k;
  }
  return done;
}

static void OpenForWriting(TextChannel& ch, int flags, mode_t mode) {
  if (ch.fd >= 0) CloseText(ch);
  std::string host = HostOrError(ch.name);
  if (host.empty()) return;
  int fd = open(host.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) {
    SetIoError(PathError(host, errno, true));
    return;
  }
  OpenedFor(ch, fd, true);
}

void RewriteText(TextChannel& ch) { OpenForWriting(ch, O_TRUNC, 0666); }

void RewriteTextExclusive(TextChannel& ch) { OpenForWriting(ch, O_EXCL | O_NOFOLLOW, 0600); }

bool EofText(TextChannel& ch) {
  if (!ReadyForInput(ch)) return true;
  if (!Fill(ch)) return true;
  if (ch.buf[ch.pos] == CtrlZ && !ch.bytes) {
    ch.ended = true;  // nothing after the first Ctrl-Z is read
    return true;
  }
  return false;
}

void ReadTextLine(TextChannel& ch, std::string& line) {
  line.clear();
  if (!ReadyForInput(ch)) return;
  while (Fill(ch)) {
    // The line ends at the first CR before the buffered data's end, which a
    // Ctrl-Z brings forward.
    const uint8_t* start = ch.buf + ch.pos;
    const size_t avail = ch.stop - ch.pos;
    const void* cr = std::memchr(start, CR, avail);
    const size_t n = cr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - start) : avail;
    const size_t room = TextLineMax - line.size();
    line.append(reinterpret_cast<const char*>(start), std::min(room, n));
    ch.pos += n;
    if (!cr) {
      if (ch.pos < ch.len) {  // at the Ctrl-Z: the file ends here
        ch.ended = true;
        return;
      }
      continue;  // the line goes on in the next block
    }
    ++ch.pos;  // the CR
    if (Fill(ch) && ch.buf[ch.pos] == LF) ++ch.pos;
    return;
  }
}

size_t TextBuffered(TextChannel& ch, const uint8_t** data) {
  *data = nullptr;
  if (!ReadyForInput(ch) || !Fill(ch)) return 0;
  *data = ch.buf + ch.pos;
  return ch.stop - ch.pos;
}

void TextSkip(TextChannel& ch, size_t n) { ch.pos += std::min(n, ch.stop - ch.pos); }

void WriteTextBytes(TextChannel& ch, const char* data, size_t n) {
  if (!ReadyForOutput(ch)) return;
  AppendBytes(ch, data, n);
}

void WriteTextRaw(TextChannel& ch, const std::string& text) {
  if (!ReadyForOutput(ch)) return;
  AppendBytes(ch, text.data(), text.size());
}

void WriteTextLine(TextChannel& ch, const char* text, size_t n) {
  if (!ReadyForOutput(ch)) return;
  if (n + 2 < ch.bufSize - ch.len) {
    // The usual case: the line and its end fit and the buffer is not full after.
    uint8_t* out = ch.buf + ch.len;
    std::memcpy(out, text, n);
    out[n] = CR;
    out[n + 1] = LF;
    ch.len += n + 2;
    return;
  }
  AppendBytes(ch, text, n);
  AppendBytes(ch, "\r\n", 2);
}

void WriteTextLine(TextChannel& ch, const std::string& text) { WriteTextLine(ch, text.data(), text.size()); }

void FlushText(TextChannel& ch, bool toDisk) {
  if (ch.fd < 0) {
    SetIoError(ErrNotOpen);
    return;
  }
  if (!ch.writing) return;  // nothing to flush on input
  WriteBuffer(ch);
  if (toDisk && !HostSync(ch.fd)) {
    ch.failed = true;
    SetIoError(DosErrorFromErrno(errno, true));
  }
}

void CloseText(TextChannel& ch) {
  if (ch.fd < 0) {
    SetIoError(ErrNotOpen);
    return;
  }
  if (ch.writing) FlushText(ch, !ch.tempPath.empty());  // a safe save must reach the disk
  if (close(ch.fd) != 0 && ch.writing) {
    ch.failed = true;
    SetIoError(DosErrorFromErrno(errno, true));
  }
  ResetChannel(ch);
}

uint64_t TextTell(const TextChannel& ch) { return ch.base + (ch.writing ? ch.len : ch.pos); }

void TextSeek(TextChannel& ch, uint64_t offset) {
  if (!ReadyForInput(ch)) return;
  ch.ended = false;
  if (offset >= ch.base && offset <= ch.base + ch.len) {
    ch.pos = static_cast<size_t>(offset - ch.base);  // still in the buffer
    ch.stop = FindStop(ch, ch.pos);
    return;
  }
  if (offset > static_cast<uint64_t>(INT64_MAX) ||
      lseek(ch.fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    SetIoError(DosErrorFromErrno(errno, false));
    ch.ended = true;
    return;
  }
  ch.base = offset;
  ch.pos = ch.len = 0;
}

void BeginSafeSave(TextChannel& ch, const std::string& dosName) {
  if (ch.fd >= 0) CloseText(ch);
  ch.name = dosName;
  std::string target = HostOrError(dosName);
  if (target.empty()) return;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // Save through the link: the file it names is replaced, the link stays.
      char real[PATH_MAX];
      if (realpath(target.c_str(), real)) target = real;
    }
    if (IsDir(target)) {
      SetIoError(5);
      return;
    }
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
      SetIoError(5);  // a file the user may not write is not replaced either
      return;
    }
  }
  std::string temp = ParentDir(target) + "/.rix-save-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);  // exclusive, owner-only
  if (fd < 0) {
    SetIoError(PathError(target, errno, true));
    return;
  }
  OpenedFor(ch, fd, true);
  ch.tempPath = temp;
  ch.targetPath = target;
}

void CommitSafeSave(TextChannel& ch, const std::string& dosName,
                    const std::string& backupDosName) {
  if (ch.tempPath.empty()) {
    SetIoError(ErrNotOpen);
    return;
  }
  const std::string target = ch.targetPath.empty() ? HostPath(dosName) : ch.targetPath;
  struct stat st;
  bool targetExists = stat(target.c_str(), &st) == 0;
  mode_t mode = targetExists ? (st.st_mode & 07777) : NewFileMode();
  if (chmod(ch.tempPath.c_str(), mode) != 0) {
    ch.failed = true;
    SetIoError(DosErrorFromErrno(errno, true));
  }
  if (ch.fd >= 0) CloseText(ch);  // flushes to disk
  if (ch.failed) {
    SetIoError(101);  // still failed when the first error was read already
    DropSafeSave(ch);
    return;
  }
  bool movedToBackup = false;
  std::string backup = backupDosName.empty() ? "" : HostPath(backupDosName);
  if (targetExists && !backup.empty() && !SameFile(target, backup) && backup != target) {
    // The old version becomes the backup; a backup that cannot be made is no
    // reason to refuse the save (its failures are discarded).
    unlink(backup.c_str());
    if (link(target.c_str(), backup.c_str()) != 0)
      movedToBackup = rename(target.c_str(), backup.c_str()) == 0;
  }
  if (rename(ch.tempPath.c_str(), target.c_str()) != 0) {
    int err = errno;
    if (movedToBackup) rename(backup.c_str(), target.c_str());
    DropSafeSave(ch);
    SetIoError(PathError(target, err, true));
    return;
  }
  SyncDirectory(ParentDir(target));
  ch.tempPath.clear();
  ch.targetPath.clear();
  ResetChannel(ch);
}

void AbortSafeSave(TextChannel& ch) { DropSafeSave(ch); }

void DosErase(const std::string& dosName) {
  std::string host = HostOrError(dosName);
  if (host.empty()) return;
  if (unlink(host.c_str()) != 0) SetIoError(PathError(host, errno, false));
}

void DosRename(const std::string& from, const std::string& to) {
  std::string src = HostOrError(from);
  if (src.empty()) return;
  std::string dst = HostOrError(to);
  if (dst.empty()) return;
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) {
    SetIoError(PathError(src, errno, false));
    return;
  }
  if (lstat(dst.c_str(), &st) == 0) {
    SetIoError(5);
    return;
  }
  if (rename(src.c_str(), dst.c_str()) != 0) SetIoError(PathError(dst, errno, false));
}

bool DosFileExists(const std::string& dosName) {
  std::string host = HostPath(dosName);
  struct stat st;
  return !host.empty() && stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DosIsDirectory(const std::string& dosName) {
  std::string host = HostPath(dosName);
  return !host.empty() && IsDir(host);
}

int64_t DosDiskFree(const std::string& dosName) {
  if (OtherDrive(dosName)) return -1;
  std::string host = HostPath(dosName);
  if (host.empty()) host = ".";
  struct statvfs vfs;
  if (statvfs(host.c_str(), &vfs) != 0 && statvfs(ParentDir(host).c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

void InjectFileFault(FileFault kind, uint64_t afterBytes) {
  switch (kind) {
    case FileFault::Read:
      faults.read = true;
      faults.readLeft = afterBytes;
      break;
    case FileFault::Write:
      faults.write = true;
      faults.diskFull = false;
      faults.writeLeft = afterBytes;
      break;
    case FileFault::DiskFull:
      faults.diskFull = true;
      faults.write = false;
      faults.writeLeft = afterBytes;
      break;
    case FileFault::Sync:
      faults.sync = true;
      break;
  }
}

void ClearFileFaults() { faults = FaultState{}; }
