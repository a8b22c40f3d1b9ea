// Safe saving: the new text goes to a new file beside the user's file, is
// flushed to disk, and only then takes the user's file's place.
#include "common/safe_save.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/dosname.h"
#include "common/host_file.h"
#include "common/ioresult.h"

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

// Ends a safe save that cannot be committed: the new file goes, the user's
// file stays.
void DropSafeSave(TextChannel& ch) {
  int fd = ReleaseTextDescriptor(ch);
  if (fd >= 0) close(fd);
  if (!ch.tempPath.empty()) unlink(ch.tempPath.c_str());
  ch.tempPath.clear();
  ch.targetPath.clear();
}

}  // namespace

void BeginSafeSave(TextChannel& ch, const std::string& dosName) {
  if (ch.fd >= 0) CloseText(ch);
  ch.name = dosName;
  std::string target = HostPathOrError(dosName);
  if (target.empty()) return;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // Save through the link: the file it names is replaced, the link stays.
      char real[PATH_MAX];
      if (realpath(target.c_str(), real)) target = real;
    }
    if (HostIsDir(target)) {
      SetIoError(5);
      return;
    }
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
      SetIoError(5);  // a file the user may not write is not replaced either
      return;
    }
  }
  std::string temp = HostParentDir(target) + "/.rix-save-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);  // exclusive, owner-only
  if (fd < 0) {
    SetIoError(HostPathError(target, errno, true));
    return;
  }
  OpenTextOn(ch, fd, true);
  ch.tempPath = temp;
  ch.targetPath = target;
}

void CommitSafeSave(TextChannel& ch, const std::string& dosName,
                    const std::string& backupDosName) {
  if (ch.tempPath.empty()) {
    SetIoError(103);  // the run time's "file not open"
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
    SetIoError(HostPathError(target, err, true));
    return;
  }
  SyncDirectory(HostParentDir(target));
  ch.tempPath.clear();
  ch.targetPath.clear();
}

void AbortSafeSave(TextChannel& ch) { DropSafeSave(ch); }

