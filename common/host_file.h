// The host calls under the file layer, and the helpers its parts share. The
// three calls that move data (read, write, flush to disk) go through
// HostFileCalls, so that a test can make a disk fail without a real one.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct HostFileCalls {
  ssize_t (*read)(int fd, void* buf, size_t n);
  ssize_t (*write)(int fd, const void* buf, size_t n);
  int (*fsync)(int fd);
};
// The calls in use: the host's own unless a test replaced them.
extern HostFileCalls HostCalls;
// The host's own calls.
extern const HostFileCalls RealHostCalls;

// The file layer's data movers over HostCalls, again when a signal
// interrupted them, counted by the work meter: HostReadSome reads what comes
// (0 at the end, -1 with errno set), HostWriteAll writes all n bytes (false
// with errno set).
ssize_t HostReadSome(int fd, uint8_t* buf, size_t n);
bool HostWriteAll(int fd, const uint8_t* buf, size_t n);

// Fills buf with bytes no one can predict.
void HostRandomBytes(uint8_t* buf, size_t n);
// The directory part of a host path ("." when there is none).
std::string HostParentDir(const std::string& host);
// True when the host path is a directory (a link to one counts).
bool HostIsDir(const std::string& host);
// The DOS error for a failed operation on a host path: a missing file in a
// missing directory is "path not found" (3).
int HostPathError(const std::string& host, int err, bool duringWrite);
// The host path of a DOS name, or "" with the error left pending.
std::string HostPathOrError(const std::string& dosName);
// Opens a host file for reading, without blocking (a FIFO with no writer
// must not hang the open) and only when it is a regular file (a directory,
// a device or a FIFO could never end as a text); the descriptor is then
// blocking again. -1 with the error pending (5 for anything but a regular
// file); st is the file's status.
int OpenRegularForReading(const std::string& host, struct stat& st);
