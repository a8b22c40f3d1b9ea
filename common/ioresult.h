// The pending input/output result, as the PC run time kept it: a file
// operation that fails leaves a DOS error number pending instead of stopping
// the program; the caller reads (and so clears) it.
#pragma once

// Leaves an error pending; an error already pending is kept, so the caller
// that reads the result learns the first failure of a sequence. reason, when
// given, says in a few words what the DOS number does not tell ("disk full",
// "read-only file"); it goes with the error it came with.
void SetIoError(int dosError, const char* reason = nullptr);
// Leaves the DOS error of a failed host call pending, with the host's reason
// where the number hides it (a full disk, a quota, a file too large are all
// 101 "Disk write error").
void SetHostIoError(int err, bool duringWrite);
// The host's reason for a host error number where the DOS number hides it;
// nullptr for the others.
const char* HostErrorReason(int err);
// The reason of the pending error, "" when it has none; cleared with it.
const char* PendingIoReason();
// Reads and clears the pending result (0 = no error).
[[nodiscard]] int IoResult();
// Clears the pending result unread: where the failure is reported another
// way, does not matter, or must not count against what follows.
void DiscardIoResult();
// The pending result without clearing it.
int PeekIoResult();
// The DOS error number for a host errno (ENOENT 2, ENOTDIR 3, EMFILE 4,
// EACCES/EPERM/EISDIR 5, EBADF 6, ENOSPC 101, EROFS 150, ...); one table.
// Errors without a number of their own are a failed read (100) or, when
// duringWrite, a failed write (101).
int DosErrorFromErrno(int err, bool duringWrite = false);
