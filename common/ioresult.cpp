// The pending I/O result and the one table from host errors to DOS numbers.
#include "common/ioresult.h"

#include <cerrno>

namespace {

int pendingIo = 0;
const char* pendingReason = "";  // the pending error's reason, "" for none

struct ErrnoMapping {
  int err;
  int dos;
};

// The DOS numbers are those the editor's error texts know: 2..12 from the
// operating system, 100..106 from the run time, 150..162 device errors.
constexpr ErrnoMapping errnoTable[] = {
    {ENOENT, 2},         // file not found
    {ENOTDIR, 3},        // path not found: a component is no directory
    {ENAMETOOLONG, 3},   // path not found: no such path can exist
    {ELOOP, 3},          // path not found: a loop of symbolic links
    {EMFILE, 4},         // too many files open
    {ENFILE, 4},
    {ENOMEM, 8},         // insufficient memory (a program could not be started)
    {ENOEXEC, 11},       // invalid format: a file that is no program
    {EACCES, 5},         // file access denied
    {EPERM, 5},
    {EISDIR, 5},         // a directory opened as a file
    {EEXIST, 5},         // an exclusive create over an existing name
    {ENOTEMPTY, 5},
    {EBUSY, 5},
    {ETXTBSY, 5},
    {EXDEV, 5},          // a rename that would move across devices
    {EBADF, 6},          // invalid file handle
    {ENOSPC, 101},       // disk write error: the disk is full
    {EDQUOT, 101},
    {EFBIG, 101},
    {EROFS, 150},        // disk is write protected
    {ENXIO, 152},        // drive not ready
    {ENODEV, 152},
    {ENOMEDIUM, 152},
};

// The host's errors that one DOS number hides among others, in the words a
// user needs: what to do about a full disk differs from a failing one.
struct ErrnoReason {
  int err;
  const char* reason;
};
constexpr ErrnoReason reasonTable[] = {
    {ENOSPC, "disk full"},
    {EDQUOT, "disk quota full"},
    {EFBIG, "file too large"},
};

}  // namespace

void SetIoError(int dosError, const char* reason) {
  if (pendingIo != 0 || dosError == 0) return;
  pendingIo = dosError;
  pendingReason = reason ? reason : "";
}

const char* HostErrorReason(int err) {
  for (const ErrnoReason& r : reasonTable)
    if (r.err == err) return r.reason;
  return nullptr;
}

void SetHostIoError(int err, bool duringWrite) { SetIoError(DosErrorFromErrno(err, duringWrite), HostErrorReason(err)); }

const char* PendingIoReason() { return pendingIo != 0 ? pendingReason : ""; }

int IoResult() {
  int r = pendingIo;
  pendingIo = 0;
  pendingReason = "";
  return r;
}

void DiscardIoResult() { (void)IoResult(); }

int PeekIoResult() { return pendingIo; }

int DosErrorFromErrno(int err, bool duringWrite) {
  for (const ErrnoMapping& m : errnoTable)
    if (m.err == err) return m.dos;
  return duringWrite ? 101 : 100;
}
