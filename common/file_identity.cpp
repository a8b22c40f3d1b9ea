// The host file of a text, taken once, and temporary files held open.
#include "common/file_identity.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/dosname.h"
#include "common/host_file.h"
#include "common/ioresult.h"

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

HostFileId TakeHostFile(const std::string& dosName) {
  HostFileId id;
  id.takenAs = dosName;
  std::string host = HostPath(dosName);
  if (host.empty()) return id;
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
  int fd = open(id.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    SetIoError(HostPathError(id.path, errno, false));
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetIoError(5);
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

bool CreateHeldFile(HeldFile& held, const std::string& dosName) {
  std::string host = HostPathOrError(dosName);
  return !host.empty() && CreateHeldHostFile(held, host);
}

bool CreateHeldHostFile(HeldFile& held, const std::string& hostPath) {
  const std::string host = Absolute(hostPath);
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetIoError(HostPathError(host, errno, true));
    return false;
  }
  // Held for as long as the file is open: a start that finds the file
  // unlocked knows that the program that made it is gone.
  flock(fd, LOCK_EX | LOCK_NB);
  struct stat st;
  fstat(fd, &st);
  held.fd = fd;
  held.path = host;
  held.dev = st.st_dev;
  held.ino = st.st_ino;
  return true;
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
}

int64_t HeldFileSize(const HeldFile& held) {
  struct stat st;
  if (held.fd < 0 || fstat(held.fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

void DeleteHeldFile(HeldFile& held) {
  if (held.fd < 0) return;
  struct stat st;
  if (lstat(held.path.c_str(), &st) == 0 && st.st_dev == held.dev && st.st_ino == held.ino) {
    if (unlink(held.path.c_str()) != 0) SetIoError(HostPathError(held.path, errno, false));
  }
  close(held.fd);
  held = HeldFile{};
}

void ReleaseHeldFile(HeldFile& held) {
  if (held.fd >= 0) close(held.fd);
  held = HeldFile{};
}
