/*
 * Checks that the first I/O error set stays pending until IoResult returns and clears it, and that
 * errno values map to DOS numbers.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "common/ioresult.h"

TEST(IoResult, KeepsTheFirstErrorUntilRead) {
  // The pending error is shared state: one left by earlier code would keep the 5 from being
  // recorded.
  DiscardIoResult();
  EXPECT_EQ(PeekIoResult(), 0);
  SetIoError(5);
  SetIoError(101);
  EXPECT_EQ(PeekIoResult(), 5);
  EXPECT_EQ(IoResult(), 5);
  EXPECT_EQ(IoResult(), 0);
  SetIoError(101);
  EXPECT_EQ(IoResult(), 101);
}

TEST(IoResult, MapsHostErrorsToDosNumbers) {
  struct Case {
    int err;
    bool duringWrite;
    int dos;
  };
  // The flag decides EIO, 101 during a write and 100 otherwise, but not ENOSPC, 101 either way.
  const Case cases[] = {
      {ENOENT, false, 2},   {ENOTDIR, false, 3}, {EMFILE, false, 4}, {ENFILE, true, 4},
      {EACCES, true, 5},    {EPERM, false, 5},   {EISDIR, false, 5}, {EEXIST, true, 5},
      {EBADF, false, 6},    {ENOSPC, true, 101}, {ENOSPC, false, 101}, {EROFS, true, 150},
      {EIO, false, 100},    {EIO, true, 101},    {EINVAL, false, 100}, {0, true, 101},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosErrorFromErrno(c.err, c.duringWrite), c.dos) << "errno " << c.err;
}
