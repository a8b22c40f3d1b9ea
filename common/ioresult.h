// The pending input/output result, as the PC run time kept it: a file
// operation that fails leaves a DOS error number pending instead of stopping
// the program; the caller reads (and so clears) it.
#pragma once

// Leaves an error pending; an error already pending is kept, so the caller
// that reads the result learns the first failure of a sequence.
void SetIoError(int dosError);
// Reads and clears the pending result (0 = no error).
int IoResult();
// The pending result without clearing it.
int PeekIoResult();
// The DOS error number for a host errno (ENOENT 2, ENOTDIR 3, EMFILE 4,
// EACCES/EPERM/EISDIR 5, EBADF 6, ENOSPC 101, EROFS 150, ...); one table.
// Errors without a number of their own are a failed read (100) or, when
// duringWrite, a failed write (101).
int DosErrorFromErrno(int err, bool duringWrite = false);
