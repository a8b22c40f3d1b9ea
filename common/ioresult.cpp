// The pending I/O result and the one table from host errors to DOS numbers.
#include "common/ioresult.h"

#include <cerrno>

namespace {

int pendingIo = 0;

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

}  // namespace

void SetIoError(int dosError) {
  if (pendingIo == 0) pendingIo = dosError;
}

int IoResult() {
  int r = pendingIo;
  pendingIo = 0;
  return r;
}

int PeekIoResult() { return pendingIo; }

int DosErrorFromErrno(int err, bool duringWrite) {
  for (const ErrnoMapping& m : errnoTable)
    if (m.err == err) return m.dos;
  return duringWrite ? 101 : 100;
}
