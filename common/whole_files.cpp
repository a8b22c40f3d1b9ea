// Whole-file operations on DOS names: erase, rename, tests of what a name is,
// free disk space.
#include "common/whole_files.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "common/dosname.h"
#include "common/host_file.h"
#include "common/ioresult.h"

void DosErase(const std::string& dosName) {
  std::string host = HostPathOrError(dosName);
  if (host.empty()) return;
  // unlink removes a symbolic link itself, not the file it points at.
  if (unlink(host.c_str()) != 0) SetIoError(HostPathError(host, errno, false));
}

void DosRename(const std::string& from, const std::string& to) {
  std::string src = HostPathOrError(from);
  if (src.empty()) return;
  std::string dst = HostPathOrError(to);
  if (dst.empty()) return;
  struct stat st;
  // lstat lets a link whose target is gone be renamed. Checking the source first means a missing
  // one is reported even if the new name is taken.
  if (lstat(src.c_str(), &st) != 0) {
    SetIoError(HostPathError(src, errno, false));
    return;
  }
  // rename would silently replace an existing file, so this test must come before it. A dangling
  // link counts as taken too.
  if (lstat(dst.c_str(), &st) == 0) {
    SetIoError(5);
    return;
  }
  if (rename(src.c_str(), dst.c_str()) != 0) SetIoError(HostPathError(dst, errno, false));
}

// stat follows links, so a dangling link or a link to a directory gives false.
bool DosFileExists(const std::string& dosName) {
  std::string host = HostPath(dosName);
  struct stat st;
  return !host.empty() && stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DosIsLink(const std::string& dosName) {
  std::string host = HostPath(dosName);
  struct stat st;
  return !host.empty() && lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool DosIsDirectory(const std::string& dosName) {
  std::string host = HostPath(dosName);
  return !host.empty() && HostIsDir(host);
}

bool DosSameFile(const std::string& a, const std::string& b) {
  std::string ha = HostPath(a), hb = HostPath(b);
  struct stat sa, sb;
  // Inode numbers are unique only within one file system, hence the device comparison.
  return !ha.empty() && !hb.empty() && stat(ha.c_str(), &sa) == 0 && stat(hb.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int64_t DosDiskFree(const std::string& dosName) {
  if (OtherDrive(dosName)) return -1;
  std::string host = HostPath(dosName);
  if (host.empty()) host = ".";
  struct statvfs vfs;
  // A name that does not exist yet fails the first call, so its parent directory is asked instead.
  if (statvfs(host.c_str(), &vfs) != 0 && statvfs(HostParentDir(host).c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

