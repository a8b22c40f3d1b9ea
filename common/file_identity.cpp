// The host file of a text, taken once, and temporary files held open.
#include "common/file_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/dosname.h"
#include "common/host_file.h"
#include "common/ioresult.h"
#include "common/journal_file.h"

namespace {

HostKind KindOfMode(mode_t m) {
  if (S_ISREG(m)) return HostKind::Regular;
  if (S_ISDIR(m)) return HostKind::Directory;
  return HostKind::Special;
}

// An absolute form of a host path: the directory resolved, the last
// component kept as it is.
std::string Absolute(const std::string& host) {
  std::string dir = HostParentDir(host);
  size_t slash = host.find_last_of('/');
  std::string last = slash == std::string::npos ? host : host.substr(slash + 1);
  char real[PATH_MAX];
  if (!realpath(dir.c_str(), real)) return host;  // a missing directory: the open will say so
  std::string out = real;
  if (last.empty() || last == "." || last == "..") return host;
  return out == "/" ? "/" + last : out + "/" + last;
}

}  // namespace

HostKind HostKindOf(const std::string& hostPath) {
  struct stat st;
  if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0) return HostKind::Missing;
  return KindOfMode(st.st_mode);
}

HostKind DosKindOf(const std::string& dosName) { return HostKindOf(HostPath(dosName)); }

bool HostNameTaken(const std::string& hostPath) {
  struct stat st;
  return !hostPath.empty() && lstat(hostPath.c_str(), &st) == 0;
}

HostFileId TakeHostFile(const std::string& dosName) {
  HostFileId id;
  id.takenAs = dosName;
  std::string host = HostPath(dosName);
  if (host.empty()) return id;
  const std::string absolute = Absolute(host);
  id.dir = HostParentDir(absolute);
  id.entry = absolute.substr(absolute.find_last_of('/') + 1);
  char real[PATH_MAX];
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && realpath(host.c_str(), real)) {
    id.path = real;  // through a link: the file it names
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.present = true;
  } else {
    id.path = Absolute(host);
  }
  return id;
}

void ResetTextFile(TextChannel& ch, HostFileId& id) {
  if (IsOpen(ch)) CloseText(ch);
  if (id.path.empty()) {
    SetIoError(2);
    return;
  }
  struct stat st;
  int fd = OpenRegularForReading(id.path, st);
  if (fd < 0) return;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.present = true;
  OpenTextOn(ch, fd, false);
}

void RetakeHostFile(HostFileId& id) {
  struct stat st;
  id.present = !id.path.empty() && stat(id.path.c_str(), &st) == 0;
  if (id.present) {
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
}

bool StillSameFile(const HostFileId& id) {
  struct stat st;
  return id.present && stat(id.path.c_str(), &st) == 0 && st.st_dev == id.dev &&
         st.st_ino == id.ino;
}

namespace {

// The register of temporary files: while a program holds temporary files,
// a file named by its process number in a private directory of the user
// ($TMPDIR or /tmp, "rix24-UID", mode 0700) lists them (device, inode,
// path), and the program keeps it locked. A later start that finds a list
// unlocked knows that the program that made those files is gone, and which
// files they were; the users' own directories get nothing extra.
struct Register {
  int fd = -1;
  std::string path;
  std::vector<HeldFile> files;
};
Register Reg;

std::string RegisterDir() {
  const char* t = getenv("TMPDIR");
  struct stat st;
  std::string base = (t && t[0] == '/' && stat(t, &st) == 0 && S_ISDIR(st.st_mode)) ? t : "/tmp";
  std::string dir = base + "/rix24-" + std::to_string(geteuid());
  mkdir(dir.c_str(), 0700);
  // Only a directory of this user that no one else may write is trusted.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0)
    return "";
  return dir;
}

// Writes the list out (or removes it once empty).
void WriteRegister() {
  if (Reg.files.empty()) {
    if (Reg.fd >= 0) {
      unlink(Reg.path.c_str());
      close(Reg.fd);
    }
    Reg.fd = -1;
    return;
  }
  if (Reg.fd < 0) {
    const std::string dir = RegisterDir();
    if (dir.empty()) return;  // without a register the files are simply never taken for stale
    Reg.path = dir + "/" + std::to_string(getpid());
    Reg.fd = open(Reg.path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Reg.fd < 0) return;
    if (flock(Reg.fd, LOCK_EX | LOCK_NB) != 0) {
      close(Reg.fd);
      Reg.fd = -1;
      return;
    }
  }
  std::string text;
  for (const HeldFile& h : Reg.files)
    text += std::to_string(h.dev) + " " + std::to_string(h.ino) + " " + h.path + "\n";
  if (ftruncate(Reg.fd, 0) != 0 || pwrite(Reg.fd, text.data(), text.size(), 0) < 0) return;
}

void Enter(const HeldFile& held) {
  Reg.files.push_back(held);
  WriteRegister();
}

void Leave(const HeldFile& held) {
  for (size_t i = 0; i < Reg.files.size(); ++i)
    if (Reg.files[i].dev == held.dev && Reg.files[i].ino == held.ino && Reg.files[i].path == held.path) {
      Reg.files.erase(Reg.files.begin() + static_cast<std::ptrdiff_t>(i));
      WriteRegister();
      return;
    }
}

bool CreateHeld(HeldFile& held, const std::string& hostPath, bool temporary) {
  const std::string host = Absolute(hostPath);
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetIoError(HostPathError(host, errno, true));
    return false;
  }
  struct stat st;
  fstat(fd, &st);
  held.fd = fd;
  held.path = host;
  held.dev = st.st_dev;
  held.ino = st.st_ino;
  held.temporary = temporary;
  if (temporary) Enter(held);
  return true;
}

}  // namespace

bool CreateHeldFile(HeldFile& held, const std::string& dosName) {
  std::string host = HostPathOrError(dosName);
  return !host.empty() && CreateHeld(held, host, true);
}

bool CreateHeldHostFile(HeldFile& held, const std::string& hostPath) { return CreateHeld(held, hostPath, false); }

void RemoveStaleTempFiles() {
  const std::string dir = RegisterDir();
  if (dir.empty()) return;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> lists;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (!n.empty() && n.find_first_not_of("0123456789") == std::string::npos && n != std::to_string(getpid()))
      lists.push_back(dir + "/" + n);
  }
  closedir(d);
  for (const std::string& list : lists) {
    int fd = open(list.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat ls;
    // A list no running program holds.
    if (fstat(fd, &ls) != 0 || !S_ISREG(ls.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    std::string text;
    char buf[4096];
    for (ssize_t r; (r = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(r));
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      unsigned long long dev = 0, ino = 0;
      int used = 0;
      if (std::sscanf(line.c_str(), "%llu %llu %n", &dev, &ino, &used) != 2 || used <= 0) continue;
      const std::string file = line.substr(static_cast<size_t>(used));
      struct stat fs;
      // The very file that program made, and no other.
      // A file a crash journal needs to give the text back stays.
      if (!file.empty() && file[0] == '/' && lstat(file.c_str(), &fs) == 0 && S_ISREG(fs.st_mode) &&
          fs.st_uid == geteuid() && fs.st_dev == dev && fs.st_ino == ino && !KeptByDeadJournal(dev, ino))
        unlink(file.c_str());
    }
    unlink(list.c_str());
    close(fd);
  }
}

void OpenHeldText(TextChannel& ch, const HeldFile& held, bool writing) {
  if (IsOpen(ch)) CloseText(ch);
  if (held.fd < 0) {
    SetIoError(6);  // invalid file handle
    return;
  }
  int fd = fcntl(held.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    SetIoError(DosErrorFromErrno(errno, writing));
    return;
  }
  // The copy shares the file position with the held descriptor.
  if (lseek(fd, 0, SEEK_SET) != 0) {
    int err = errno;
    close(fd);
    SetIoError(DosErrorFromErrno(err, writing));
    return;
  }
  OpenTextOn(ch, fd, writing);
  // A Ctrl-Z in a line of the text (pasted, say) must not end the text there.
  if (!writing) ch.bytes = true;
}

void UnlistHeldFile(HeldFile& held) {
  if (held.fd < 0 || !held.temporary) return;
  Leave(held);
  held.temporary = false;
}

void ListHeldFile(HeldFile& held) {
  if (held.fd < 0 || held.temporary) return;
  held.temporary = true;
  Enter(held);
}

void AbandonHeldFile(HeldFile& held) {
  if (held.fd >= 0) close(held.fd);
  held = HeldFile{};
}

bool SyncHeldFile(const HeldFile& held) { return held.fd >= 0 && HostCalls.fsync(held.fd) == 0; }

bool AdoptHeldFile(HeldFile& held, const std::string& hostPath, uint64_t dev, uint64_t ino) {
  const int fd = open(hostPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_dev != dev ||
      st.st_ino != ino) {
    close(fd);
    return false;
  }
  held.fd = fd;
  held.path = hostPath;
  held.dev = dev;
  held.ino = ino;
  held.temporary = true;
  Enter(held);
  return true;
}

bool OpenOwnFile(HeldFile& held, const std::string& hostPath, bool ownerOnly) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (ownerOnly && (st.st_mode & 077))) {
    close(fd);
    return false;
  }
  held.fd = fd;
  held.path = hostPath;
  held.dev = static_cast<uint64_t>(st.st_dev);
  held.ino = static_cast<uint64_t>(st.st_ino);
  held.temporary = false;
  return true;
}

int64_t HeldFileSize(const HeldFile& held) {
  struct stat st;
  if (held.fd < 0 || fstat(held.fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool WriteHeldAt(const HeldFile& held, uint64_t offset, const uint8_t* buf, size_t n) {
  if (held.fd < 0 || lseek(held.fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) return false;
  return HostWriteAll(held.fd, buf, n);
}

bool ReadHeldAt(const HeldFile& held, uint64_t offset, uint8_t* buf, size_t n) {
  if (held.fd < 0 || lseek(held.fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) return false;
  for (size_t done = 0; done < n;) {
    const ssize_t r = HostReadSome(held.fd, buf + done, n - done);
    if (r <= 0) return false;  // an error, or the file ends short
    done += static_cast<size_t>(r);
  }
  return true;
}

void DeleteHeldFile(HeldFile& held) {
  if (held.fd < 0) return;
  struct stat st;
  if (lstat(held.path.c_str(), &st) == 0 && st.st_dev == held.dev && st.st_ino == held.ino) {
    if (unlink(held.path.c_str()) != 0) SetIoError(HostPathError(held.path, errno, false));
  }
  if (held.temporary) Leave(held);
  close(held.fd);
  held = HeldFile{};
}

void ReleaseHeldFile(HeldFile& held) {
  if (held.temporary) Leave(held);  // a file kept for the user is never taken for stale
  if (held.fd >= 0) close(held.fd);
  held = HeldFile{};
}
