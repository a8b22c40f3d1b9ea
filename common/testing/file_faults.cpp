// Disks that fail on cue: wrappers around the host's read, write and fsync.
#include "common/testing/file_faults.h"

#include <algorithm>
#include <unistd.h>

#include <cerrno>

#include "common/host_file.h"

namespace {

// Write, DiskFull and CrashWrite share writeLeft, so arming a second one of them replaces the
// first one's remaining count.
struct FaultState {
  bool read = false, write = false, diskFull = false, sync = false;
  bool crashWrite = false, crashSync = false;
  uint64_t readLeft = 0, writeLeft = 0, syncsLeft = 0;
};
FaultState faults;

ssize_t FaultyRead(int fd, void* buf, size_t n) {
  if (faults.read) {
    if (faults.readLeft == 0) {
      errno = EIO;
      return -1;
    }
    // A read that crosses the limit is shortened, not failed: with 100 left, a request for 4096
    // gets at most 100 bytes, and the call after the count reaches 0 fails.
    n = static_cast<size_t>(std::min<uint64_t>(n, faults.readLeft));
  }
  ssize_t r = RealHostCalls.read(fd, buf, n);
  if (r > 0 && faults.read) faults.readLeft -= static_cast<uint64_t>(r);
  return r;
}

ssize_t FaultyWrite(int fd, const void* buf, size_t n) {
  // A write that exactly reaches the limit also ends the process: with 10 left, a write of 10 puts
  // out its 10 bytes and exits. Below that n is smaller than writeLeft, so the subtraction further
  // down cannot wrap.
  if (faults.crashWrite && n >= faults.writeLeft) {
    if (faults.writeLeft > 0) RealHostCalls.write(fd, buf, static_cast<size_t>(faults.writeLeft));
    _exit(CrashExitCode);
  }
  if (faults.crashWrite) faults.writeLeft -= n;
  if (faults.write && n > faults.writeLeft) {
    errno = EIO;  // the whole block that crosses the limit fails
    return -1;
  }
  if (faults.diskFull && n > faults.writeLeft) {
    if (faults.writeLeft == 0) {
      errno = ENOSPC;
      return -1;
    }
    n = static_cast<size_t>(faults.writeLeft);  // what still fits goes out
  }
  ssize_t w = RealHostCalls.write(fd, buf, n);
  // Counts what the host took, not what was asked for, so a short or failed write uses up no more
  // than it wrote.
  if (w > 0 && (faults.write || faults.diskFull)) faults.writeLeft -= static_cast<uint64_t>(w);
  return w;
}

int FaultySync(int fd) {
  // The count is tested before it goes down: with 2, two flushes pass and the third ends the
  // process.
  if (faults.crashSync && faults.syncsLeft-- == 0) _exit(CrashExitCode);
  if (faults.sync) {
    errno = EIO;
    return -1;
  }
  return RealHostCalls.fsync(fd);
}

}  // namespace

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
    case FileFault::CrashWrite:
      faults.crashWrite = true;
      faults.writeLeft = afterBytes;
      break;
    case FileFault::CrashSync:
      faults.crashSync = true;
      faults.syncsLeft = afterBytes;
      break;
  }
  // The wrappers call RealHostCalls, not HostCalls, which would lead back to themselves once this
  // table is in place.
  HostCalls = HostFileCalls{FaultyRead, FaultyWrite, FaultySync};
}

void ClearFileFaults() {
  faults = FaultState{};
  HostCalls = RealHostCalls;
}
