// The pending input/output result, as the PC run time kept it: a file
// operation that fails leaves a DOS error number pending instead of stopping
// the program; the caller reads (and so clears) it.
#pragma once

// Leaves an error pending; an error already pending is kept.
void SetIoError(int dosError);
// Reads and clears the pending result (0 = no error).
int IoResult();
// The pending result without clearing it.
int PeekIoResult();
// The DOS error number for a host errno (ENOENT 2, ENOTDIR 3, EMFILE 4,
// EACCES/EPERM 5, EBADF 6, ENOSPC 101, EROFS 150, ...); one table.
// readFailure picks 100 or 101 for errors without a number of their own.
int DosErrorFromErrno(int err, bool duringWrite = false);
