// The host calls under the file layer and the helpers its parts share.
#include "common/host_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "common/dosname.h"
#include "common/ioresult.h"
#include "common/work_meter.h"

// Moves bytes through a replaceable table of system calls and turns failed path operations into
// pending DOS errors. The read and write loops go through HostCalls, while open, stat and
// getrandom are called directly. When an open fails, HostPathError picks the number and SetIoError
// leaves it for the caller.
const HostFileCalls RealHostCalls = {::read, ::write, ::fsync};
HostFileCalls HostCalls = RealHostCalls;

ssize_t HostReadSome(int fd, uint8_t* buf, size_t n) {
  ssize_t r;
  do r = HostCalls.read(fd, buf, n);
  while (r < 0 && errno == EINTR);
  if (r > 0) WorkMoved(WorkBytes::Read, static_cast<uint64_t>(r));
  return r;
}

bool HostWriteAll(int fd, const uint8_t* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = HostCalls.write(fd, buf + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: if 6 of 10 bytes went out, the next call gets 4 from buf + 6.
    done += static_cast<size_t>(w);
  }
  // Reached only when all n bytes are out, so a failed call adds nothing to the meter.
  WorkMoved(WorkBytes::Written, n);
  return true;
}


void HostRandomBytes(uint8_t* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = getrandom(buf + done, n - done, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  // Without the system's generator: the clock and the process stir a seed.
  uint64_t x = static_cast<uint64_t>(time(nullptr)) * 6364136223846793005ULL ^ static_cast<uint64_t>(getpid());
  // Goes on from done, so bytes the generator already gave are kept.
  for (; done < n; ++done) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    buf[done] = static_cast<uint8_t>(x);
  }
}

std::string HostParentDir(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the part before the slash would be empty, so the root is returned outright.
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

bool HostIsDir(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int HostPathError(const std::string& host, int err, bool duringWrite) {
  // ENOENT does not say which part is missing: for "x/y.txt" the result is 3 when x is no
  // directory, else 2 from the table.
  if (err == ENOENT && !HostIsDir(HostParentDir(host))) return 3;
  return DosErrorFromErrno(err, duringWrite);
}

std::string HostPathOrError(const std::string& dosName) {
  std::string host = HostPath(dosName);
  if (host.empty()) SetIoError(OtherDrive(dosName) ? DosInvalidDriveError : 2);
  return host;
}

int OpenRegularForReading(const std::string& host, struct stat& st) {
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    SetIoError(HostPathError(host, errno, false));
    return -1;
  }
  // Checks the open descriptor, not the name again, so the file examined is the one that will be
  // read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetIoError(5);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
