// Safe saving: the new text goes to a new file beside the user's file, is
// flushed to disk, and only then takes the user's file's place.
#include "common/safe_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "common/dosname.h"
#include "common/host_file.h"
#include "common/ioresult.h"
#include "common/platform.h"

namespace {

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

constexpr const char* TempPrefix = ".rix-save-";

// The form of the new files of safe saves: the prefix, the process's number,
// "-" and the six characters of mkostemp.
bool IsSaveFileName(const std::string& n) {
  const std::string prefix = TempPrefix;
  if (n.compare(0, prefix.size(), prefix) != 0) return false;
  size_t i = prefix.size(), digits = 0;
  while (i < n.size() && n[i] >= '0' && n[i] <= '9') ++i, ++digits;
  return digits > 0 && i < n.size() && n[i] == '-' && n.size() - i - 1 == 6;
}

// The safe saves under way, so that a way out in the middle of one (a
// signal, a fatal error) takes their new files along.
constexpr int MaxUnderWay = 4;
TextChannel* underWay[MaxUnderWay];

void Track(TextChannel* ch, bool on) {
  for (TextChannel*& slot : underWay) {
    if (on && !slot) {
      slot = ch;
      return;
    }
    if (!on && slot == ch) slot = nullptr;
  }
}

void AbandonSafeSaves() {
  for (TextChannel*& slot : underWay) {
    if (slot && !slot->tempPath.empty()) unlink(slot->tempPath.c_str());
    slot = nullptr;
  }
}

// The save is over: the new file's lock goes with its last descriptor.
void UnlockNewFile(TextChannel& ch) {
  if (ch.lockFd >= 0) close(ch.lockFd);
  ch.lockFd = -1;
  Track(&ch, false);
}

// Ends a safe save that cannot be committed: the new file goes, the user's
// file stays.
void DropSafeSave(TextChannel& ch) {
  int fd = ReleaseTextDescriptor(ch);
  if (fd >= 0) close(fd);
  if (!ch.tempPath.empty()) unlink(ch.tempPath.c_str());
  ch.tempPath.clear();
  ch.targetPath.clear();
  UnlockNewFile(ch);
}

// The new file has taken the target's place: the directory's entry is made
// to last, and the save is over.
void FinishSafeSave(TextChannel& ch, const std::string& target) {
  SyncDirectory(HostParentDir(target));
  ch.tempPath.clear();
  ch.targetPath.clear();
  UnlockNewFile(ch);
}

// Copies the whole file open on from into to; false with errno set.
bool CopyAll(int from, int to) {
  if (lseek(from, 0, SEEK_SET) != 0) return false;
  static uint8_t buf[65536];
  for (;;) {
    ssize_t r = HostCalls.read(from, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    for (ssize_t done = 0; done < r;) {
      ssize_t w = HostCalls.write(to, buf + done, static_cast<size_t>(r - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      done += w;
    }
  }
}

// The backup of a file with other names must be a copy: a link would be one
// more name of the file about to be rewritten. Made as a new file that takes
// the backup's name only when complete; false when it could not be made.
bool CopyToBackup(const std::string& target, const std::string& backup, mode_t mode) {
  int in = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  std::string temp = HostParentDir(backup) + "/" + TempPrefix + std::to_string(getpid()) + "-XXXXXX";
  int out = mkostemp(temp.data(), O_CLOEXEC);
  bool made = false;
  if (out >= 0) {
    flock(out, LOCK_EX | LOCK_NB);
    bool ok = CopyAll(in, out) && fchmod(out, mode) == 0 && HostCalls.fsync(out) == 0;
    close(out);
    made = ok && rename(temp.c_str(), backup.c_str()) == 0;
    if (!made) unlink(temp.c_str());
  }
  close(in);
  return made;
}

// A name in dir for a moment's link, in the form of the new files of safe
// saves (so that one a killed editor left behind is removed like them).
std::string LinkNameIn(const std::string& dir) {
  static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t bytes[6];
  HostRandomBytes(bytes, sizeof bytes);
  std::string name = dir + "/" + TempPrefix + std::to_string(getpid()) + "-";
  for (uint8_t b : bytes) name += chars[b % 36];
  return name;
}

// How the old file became the backup.
enum class Backup { Linked, Moved, NotPossible };

// Makes the old file the backup: a second name of it takes the backup's
// place at once (rename replaces an older backup whole, so that a failure
// leaves that one as it was); where the file system has no second names,
// the file itself is moved there, and the new file then takes its place.
Backup MakeBackup(const std::string& target, const std::string& backup) {
  const std::string link = LinkNameIn(HostParentDir(backup));
  if (::link(target.c_str(), link.c_str()) == 0) {
    if (rename(link.c_str(), backup.c_str()) == 0) return Backup::Linked;
    unlink(link.c_str());
    return Backup::NotPossible;
  }
  return rename(target.c_str(), backup.c_str()) == 0 ? Backup::Moved : Backup::NotPossible;
}

// Takes the room for size bytes in the file open on fd before anything of it
// is written, so that a full disk stops the write while the file is still as
// it was (its size too: a kill right after this leaves it so); false (errno
// set) only when the room is not there. A file system that cannot say so in
// advance is written to as it comes.
bool ReserveRoom(int fd, off_t size) {
  if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return true;
  return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
}

// Puts the new text into the target itself, so that every name of the file
// sees it (and a directory that takes no new file keeps it); false with errno
// set. The old bytes are overwritten, not cut off first, and only once the
// room for the new ones is there.
bool WriteInPlace(const std::string& temp, const std::string& target) {
  int in = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  bool ok = out >= 0 && fstat(in, &st) == 0 && ReserveRoom(out, st.st_size) && CopyAll(in, out) &&
            ftruncate(out, st.st_size) == 0 && HostCalls.fsync(out) == 0;
  int err = errno;
  if (out >= 0) close(out);
  close(in);
  errno = err;
  return ok;
}

// The new file takes the owner and group of the file it replaces when the
// program may give them (as root it may; otherwise the group, when the
// user belongs to it). What cannot be kept is no reason to refuse the save.
void KeepOwner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return;
  }
}

// Opens the new file of a safe save beside target: created exclusively,
// owner-only, with the process's number in its name and its lock held, so
// that a later start can tell a new file left by a killed editor from one in
// use. False with the error pending.
bool OpenNewFileIn(TextChannel& ch, const std::string& dir, const std::string& target) {
  RemoveStaleSaveFiles(dir);
  std::string temp = dir + "/" + TempPrefix + std::to_string(getpid()) + "-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);  // exclusive, owner-only
  if (fd < 0) {
    const int err = errno;
    SetIoError(HostPathError(target, err, true), HostErrorReason(err));
    errno = err;
    return false;
  }
  flock(fd, LOCK_EX | LOCK_NB);
  static const bool hooked = (AddExitHook(AbandonSafeSaves), true);
  (void)hooked;
  OpenTextOn(ch, fd, true);
  ch.tempPath = temp;
  ch.targetPath = target;
  // Kept until the new file has taken its place: closing the channel to
  // flush it must not free the lock.
  ch.lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  Track(&ch, true);
  return true;
}

bool OpenNewFileBeside(TextChannel& ch, const std::string& target) {
  return OpenNewFileIn(ch, HostParentDir(target), target);
}

// False when the user may not rename or delete the target's entry though
// they may write the file: another user's file in a sticky directory (such
// as /tmp) that is not the user's either. Root may.
bool MayReplaceEntry(const std::string& target, const struct stat& st) {
  struct stat dir;
  if (geteuid() == 0 || st.st_uid == geteuid()) return true;
  if (stat(HostParentDir(target).c_str(), &dir) != 0) return true;
  return !(dir.st_mode & S_ISVTX) || dir.st_uid == geteuid();
}

// True when the new file of the save under way is beside its target, false
// when the target's directory took none and it was made in the temporary
// directory.
bool MadeBeside(const TextChannel& ch, const std::string& target) {
  return HostParentDir(ch.tempPath) == HostParentDir(target);
}

// Writes n bytes at offset through the file layer's calls; false with errno
// set.
bool WriteAllAt(int fd, uint64_t offset, const uint8_t* bytes, size_t n) {
  if (offset > static_cast<uint64_t>(INT64_MAX) || lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  for (size_t done = 0; done < n;) {
    ssize_t w = HostCalls.write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w == 0) errno = EIO;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// True when a copy may take the entry's place: there is none, or it is a
// regular file or a symbolic link (the link itself is replaced).
bool CopyMayReplace(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return true;
  return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

}  // namespace

void BeginSafeSave(TextChannel& ch, const std::string& dosName) {
  std::string target = HostPathOrError(dosName);
  if (target.empty()) {
    if (ch.fd >= 0) CloseText(ch);
    ch.name = dosName;
    return;
  }
  BeginSafeSaveAt(ch, dosName, target);
}

void BeginSafeSaveAt(TextChannel& ch, const std::string& dosName, const std::string& hostPath,
                     WhenDirRefuses refused) {
  if (ch.fd >= 0) CloseText(ch);
  ch.name = dosName;
  std::string target = hostPath;
  if (target.empty()) {
    SetIoError(2);
    return;
  }
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // Save through the link: the file it names is replaced, the link stays.
      char real[PATH_MAX];
      if (realpath(target.c_str(), real)) target = real;
    }
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      // A directory, a device or a pipe is never renamed away.
      SetIoError(5);
      return;
    }
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
      // A file the user may not write is not replaced either.
      if (errno == EROFS)
        SetIoError(DosErrorFromErrno(errno, true));
      else
        SetIoError(5, "read-only file");
      return;
    }
  }
  if (OpenNewFileBeside(ch, target)) return;
  // A directory the user may not write (another user's) need not stop the
  // save of a file in it that they may write (checked above).
  const bool writableFile = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (refused == WhenDirRefuses::WriteIntoFile && writableFile && (errno == EACCES || errno == EPERM)) {
    DiscardIoResult();
    OpenNewFileIn(ch, HostTempDir(), target);
  }
}

CommitEnd CommitSafeSave(TextChannel& ch, const std::string& dosName, const std::string& backupDosName,
                         LinkedTarget linked) {
  return CommitSafeSaveWithBackupAt(ch, dosName, backupDosName.empty() ? "" : HostPath(backupDosName), linked);
}

CommitEnd CommitSafeSaveWithBackupAt(TextChannel& ch, const std::string& dosName, const std::string& backupHostPath,
                                     LinkedTarget linked) {
  if (ch.tempPath.empty()) {
    SetIoError(103);  // the run time's "file not open"
    return CommitEnd::Failed;
  }
  const std::string target = ch.targetPath.empty() ? HostPath(dosName) : ch.targetPath;
  struct stat st;
  bool targetExists = stat(target.c_str(), &st) == 0;
  if (targetExists && !S_ISREG(st.st_mode)) {
    // Became a device or a pipe while the text was written: left alone.
    DropSafeSave(ch);
    SetIoError(5);
    return CommitEnd::Failed;
  }
  mode_t mode = targetExists ? (st.st_mode & 07777) : NewFileMode();
  // A new file in the temporary directory only carries the text into the
  // file: it stays owner-only there, whatever the file's own bits.
  if (MadeBeside(ch, target)) {
    if (targetExists && ch.fd >= 0) KeepOwner(ch.fd, st);
    // After the owner: a change of owner clears the set-user-ID bits.
    if (chmod(ch.tempPath.c_str(), mode) != 0) {
      ch.failed = true;
      SetIoError(DosErrorFromErrno(errno, true));
    }
  }
  if (ch.fd >= 0) CloseText(ch);  // flushes to disk
  if (ch.failed) {
    SetIoError(101);  // still failed when the first error was read already
    DropSafeSave(ch);
    return CommitEnd::Failed;
  }
  const std::string& backup = backupHostPath;
  const bool makeBackup = targetExists && !backup.empty() && !SameFile(target, backup) && backup != target;
  const bool inPlace = targetExists && (!MadeBeside(ch, target) ||
                                        (linked == LinkedTarget::WriteInPlace &&
                                         (st.st_nlink > 1 || !MayReplaceEntry(target, st))));
  if (inPlace) {
    // A file with other names is rewritten where it is, after its backup,
    // so that its other names see the new text too; so is one whose
    // directory took no new file, and one whose entry the user may not
    // replace (a second name of it made for the backup could never be
    // removed again).
    if (makeBackup && !CopyToBackup(target, backup, mode)) return CommitEnd::NoBackup;
    if (!WriteInPlace(ch.tempPath, target)) {
      int err = errno;
      DropSafeSave(ch);
      SetIoError(HostPathError(target, err, true));
      return CommitEnd::Failed;
    }
    DropSafeSave(ch);
    return CommitEnd::Done;
  }
  bool movedToBackup = false;
  if (makeBackup) {
    const Backup made = MakeBackup(target, backup);
    if (made == Backup::NotPossible) return CommitEnd::NoBackup;
    movedToBackup = made == Backup::Moved;
  }
  if (rename(ch.tempPath.c_str(), target.c_str()) != 0) {
    int err = errno;
    if (movedToBackup) rename(backup.c_str(), target.c_str());
    DropSafeSave(ch);
    SetIoError(HostPathError(target, err, true));
    return CommitEnd::Failed;
  }
  FinishSafeSave(ch, target);
  return CommitEnd::Done;
}

void RemoveStaleSaveFiles(const std::string& hostDir) {
  DIR* d = opendir(hostDir.empty() ? "." : hostDir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (!IsSaveFileName(n)) continue;
    std::string path = (hostDir.empty() ? "." : hostDir) + "/" + n;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st, now;
    // Ours (a plain file of this user) and nobody's any more: no editor holds
    // its lock.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &now) == 0 &&
        now.st_dev == st.st_dev && now.st_ino == st.st_ino)
      unlink(path.c_str());
    close(fd);
  }
  closedir(d);
}

void AbortSafeSave(TextChannel& ch) { DropSafeSave(ch); }

void BeginSafeCopy(TextChannel& ch, const std::string& dosName, const TextChannel& source) {
  if (ch.fd >= 0) CloseText(ch);
  ch.name = dosName;
  struct stat from;
  if (source.fd < 0 || fstat(source.fd, &from) != 0) {
    SetIoError(103);  // the run time's "file not open"
    return;
  }
  const std::string target = HostPathOrError(dosName);
  if (target.empty()) return;
  if (!CopyMayReplace(target)) {
    SetIoError(5);  // a directory, a device or a pipe is never renamed away
    return;
  }
  if (!OpenNewFileBeside(ch, target)) return;
  // A copy of a program is a program: it runs as the one it was made from.
  if (fchmod(ch.fd, from.st_mode & 0777) != 0) {
    ch.failed = true;
    SetIoError(DosErrorFromErrno(errno, true));
  }
}

void PatchInPlace(const TextChannel& source, uint64_t offset, const uint8_t* bytes, const uint8_t* old,
                  size_t n) {
  struct stat was, now;
  if (source.fd < 0 || fstat(source.fd, &was) != 0) {
    SetIoError(103);  // the run time's "file not open"
    return;
  }
  const std::string host = HostPathOrError(source.name);
  if (host.empty()) return;
  int fd = open(host.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    SetIoError(HostPathError(host, err, true), HostErrorReason(err));
    return;
  }
  if (fstat(fd, &now) != 0 || now.st_dev != was.st_dev || now.st_ino != was.st_ino || !S_ISREG(now.st_mode) ||
      offset + n > static_cast<uint64_t>(now.st_size)) {
    close(fd);
    SetIoError(5);
    return;
  }
  if (!WriteAllAt(fd, offset, bytes, n) || HostCalls.fsync(fd) != 0) {
    const int err = errno;
    // Put back what stood there: the file stays as it was.
    if (WriteAllAt(fd, offset, old, n)) HostCalls.fsync(fd);
    SetHostIoError(err, true);
  }
  close(fd);
}

void CommitSafeCopy(TextChannel& ch) {
  if (ch.tempPath.empty()) {
    SetIoError(103);
    return;
  }
  const std::string target = ch.targetPath;
  if (ch.fd >= 0) CloseText(ch);  // flushes to disk
  if (ch.failed) {
    SetIoError(101);  // still failed when the first error was read already
    DropSafeSave(ch);
    return;
  }
  // rename(2) replaces the entry, a link included, and never follows one;
  // an entry of another user in a sticky directory is refused (EPERM). What
  // became a directory, a device or a pipe meanwhile is left alone (5).
  int err = 0;
  if (!CopyMayReplace(target))
    err = EISDIR;
  else if (rename(ch.tempPath.c_str(), target.c_str()) != 0)
    err = errno;
  if (err != 0) {
    DropSafeSave(ch);
    SetIoError(HostPathError(target, err, true));
    return;
  }
  FinishSafeSave(ch, target);
}

