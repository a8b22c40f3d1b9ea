/*
 * Runs the text channels, the safe save and the whole-file operations on real files, and checks
 * both the bytes on disk and the DOS error numbers. A test assigns a DOS name to a channel, opens
 * it, reads or writes and closes it, then fetches the pending result with IoResult, which also
 * clears it. Files are made and inspected under their lower-case host names and opened under
 * upper-case DOS names, so the name lookup is exercised throughout. Some tests swap entries of the
 * shared HostCalls table to record calls or make them fail, and the table must be put back before
 * the next test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/host_file.h"
#include "common/safe_save.h"
#include "common/testing/file_faults.h"
#include "common/ioresult.h"
#include "common/tests/fresh_output.h"
#include "common/tests/other_user.h"
#include "temp_dir.h"

namespace {

// Holds one channel for the test to use and cleans up after it, even when an assertion ended the
// test early.
class TextFileTest : public TempDirTest {
 protected:
  void TearDown() override {
    // Faults go first so that the close below reaches the real disk calls; the result is dropped
    // last because that close may leave one, and the next test must start with none pending.
    ClearFileFaults();
    if (IsOpen(ch)) CloseText(ch);
    DiscardIoResult();
    TempDirTest::TearDown();
  }

  // Every line of a file as the channel reads it; the pending result after
  // each line must be 0.
  std::vector<std::string> ReadAll(const std::string& dosName) {
    std::vector<std::string> lines;
    AssignText(ch, dosName);
    ResetText(ch);
    EXPECT_EQ(IoResult(), 0);
    std::string line;
    while (!EofText(ch)) {
      ReadTextLine(ch, line);
      EXPECT_EQ(IoResult(), 0);
      lines.push_back(line);
    }
    CloseText(ch);
    EXPECT_EQ(IoResult(), 0);
    return lines;
  }

  // Reused from open to open; it keeps its assigned name after a close, so a test may reopen the
  // same file without assigning again.
  TextChannel ch;
};

std::vector<std::string> Repeat(const std::string& s, size_t n) { return std::vector<std::string>(n, s); }

TEST_F(TextFileTest, ReadsLinesByTheLineRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  std::string blockOfLines;  // 999 lines of 12 bytes, then a CR at byte 11999 and its LF at 12000
  for (int i = 0; i < 999; ++i) blockOfLines += "0123456789\r\n";
  std::vector<std::string> blockLines = Repeat("0123456789", 999);
  // The 999 lines take 999 * 12 = 11988 bytes, so these eleven letters fill offsets 11988 to 11998
  // and push the CR to 11999.
  blockLines.push_back("ABCDEFGHIJK");
  // Copied before "last" is added, because the two cases share their first thousand lines and
  // differ only in the one after them.
  std::vector<std::string> xyLines = blockLines;
  xyLines.push_back("xy");
  blockLines.push_back("last");
  // Literals are split after \x1a because a hex escape takes in all hex digits that follow, so
  // "\x1aabc" would be a single escape. The row with a NUL passes its length, 9, since a string
  // built from a plain literal would stop at the NUL.
  const std::vector<Case> cases = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF lines", "one\ntwo\n", {"one", "two"}},
      {"a CR not before an LF is a character", "one\rtwo\r", {"one\rtwo\r"}},
      {"last line without CR", "one\r\ntwo", {"one", "two"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"CR CR LF: one CR belongs to the line end", "a\r\r\n", {"a\r"}},
      {"LF and CR LF mixed", "a\nb\nc\r\nd", {"a", "b", "c", "d"}},
      {"long LF lines", std::string(200, 'x') + "\n" + std::string(200, 'y') + "\n",
       {std::string(200, 'x'), std::string(200, 'y')}},
      {"zero bytes", "", {}},
      {"leading Ctrl-Z", "\x1a" "abc\r\n", {}},
      {"Ctrl-Z in a line ends the file", "ab\x1a" "cd\r\nef\r\n", {"ab"}},
      {"Ctrl-Z after a line end", "ab\r\n\x1a\r\nzz", {"ab"}},
      {"NUL and bytes 128..255", std::string("a\0b\x80\xfe\xff\r\n\x7f", 9), {std::string("a\0b\x80\xfe\xff", 6), "\x7f"}},
      {"300 characters: 255 kept, the rest skipped", std::string(300, 'q') + "\r\nnext", {std::string(255, 'q'), "next"}},
      {"100000 characters over many buffers", std::string(100000, 'w') + "\r\nz\r\n", {std::string(255, 'w'), "z"}},
      {"CR LF split by the buffer boundary", blockOfLines + "ABCDEFGHIJK\r\nlast\r\n", blockLines},
      {"Ctrl-Z in the second buffer ends the file", blockOfLines + "ABCDEFGHIJK\r\nxy\x1a" "zz\r\n",
       xyLines},
      {"a long line whose CR LF straddles the boundary", std::string(11999, 'm') + "\r\nn", {std::string(255, 'm'), "n"}},
  };
  for (const Case& c : cases) {
    Put("in.txt", c.bytes);
    EXPECT_EQ(ReadAll("IN.TXT"), c.lines) << c.what;
  }
}

TEST_F(TextFileTest, WritesLinesWithCrLfAndRoundTripsEveryByte) {
  std::string all;  // every byte a line may hold (CR and Ctrl-Z end lines and files)
  // Leaving out three values gives a line of 253 bytes, below the 255 characters that a line read
  // keeps, so it can come back whole.
  for (int b = 0; b < 256; ++b)
    if (b != 13 && b != 26 && b != 10) all += static_cast<char>(b);
  std::vector<std::string> lines = {"abc", "", "  trailing  ", all};
  for (int i = 0; i < 3000; ++i) lines.push_back("line " + std::to_string(i));  // well past one buffer

  AssignText(ch, "OUT.TXT");
  RewriteTextExclusive(ch);
  for (const std::string& l : lines) WriteTextLine(ch, l);
  CloseText(ch);
  ASSERT_EQ(IoResult(), 0);

  std::string bytes = Get("out.txt");
  // The first three lines take 5 + 2 + 14 = 21 bytes with their line ends; the empty line is a
  // bare CR LF.
  EXPECT_EQ(bytes.substr(0, 21), "abc\r\n\r\n  trailing  \r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 11), "line 2999\r\n");
  EXPECT_EQ(ReadAll("OUT.TXT"), lines);
}

TEST_F(TextFileTest, WritesInWholeBuffers) {
  AssignText(ch, "BLOCKS.TXT");
  RewriteTextExclusive(ch);
  WriteTextRaw(ch, std::string(TextBufferSize - 1, 'a'));
  EXPECT_EQ(Get("blocks.txt").size(), 0u) << "nothing reaches the file before the buffer is full";
  // The "b" fills the buffer and sends it out, the "c" stays behind. TextTell counts both, so it
  // runs one ahead of the file's size until the flush.
  WriteTextRaw(ch, "bc");
  EXPECT_EQ(Get("blocks.txt").size(), TextBufferSize);
  EXPECT_EQ(TextTell(ch), TextBufferSize + 1);
  FlushText(ch);
  EXPECT_EQ(Get("blocks.txt").size(), TextBufferSize + 1);
  CloseText(ch);
  EXPECT_EQ(IoResult(), 0);
}

// A read or write of a file: where it started and how many bytes it moved
// or asked for.
struct FileCall {
  off_t offset;
  size_t n;
};
std::vector<FileCall> Writes;
// An lseek by 0 from the current position only reports it, and it must come before the real write
// moves it. The size noted is the one asked for, not the one written.
ssize_t RecordingWrite(int fd, const void* buf, size_t n) {
  Writes.push_back({lseek(fd, 0, SEEK_CUR), n});
  return RealHostCalls.write(fd, buf, n);
}

// Pieces written through (a run of lines from another buffer) reach the file
// in whole buffers, each at a multiple of the buffer's size, whatever their
// sizes: writes at odd offsets keep the host from caching the file in large
// pages, which made a load that spills to the overflow file slow.
TEST_F(TextFileTest, PiecesWrittenThroughGoOutInWholeBuffers) {
  const size_t B = TextBufferSize;
  // The second row adds up to 10 + B + 7 + (3B + 5) + (B - 17) + 1 = 5B + 6, so only the last 6
  // bytes may go out as a partial buffer.
  const std::vector<std::vector<size_t>> cases = {
      {B - 100, B - 100, B - 100, B - 100},  // pieces a little short of a buffer, as a decode leaves them
      {10, B, 7, 3 * B + 5, B - 17, 1},       // a line, a whole buffer, then more than three
      {B / 2, B / 2, B / 2},                  // pieces that fit, filling the buffer exactly
  };
  for (const auto& pieces : cases) {
    SCOPED_TRACE(pieces.size());
    AssignText(ch, "THROUGH.TXT");
    RewriteFresh(ch);
    Writes.clear();
    // Installed after the open and taken out only after the close, so that the list holds the
    // pieces' writes and the close's flush.
    HostCalls.write = RecordingWrite;
    std::string want;
    for (size_t i = 0; i < pieces.size(); ++i) {
      // Each piece has its own letter, so pieces that were swapped, lost or doubled show up in the
      // comparison.
      const std::string piece(pieces[i], static_cast<char>('a' + i));
      WriteTextThrough(ch, piece.data(), piece.size());
      want += piece;
      EXPECT_EQ(TextTell(ch), want.size());
    }
    CloseText(ch);
    HostCalls = RealHostCalls;
    ASSERT_EQ(IoResult(), 0);
    EXPECT_EQ(Get("through.txt"), want);
    ASSERT_FALSE(Writes.empty());
    for (size_t i = 0; i < Writes.size(); ++i) {
      EXPECT_EQ(Writes[i].offset % static_cast<off_t>(B), 0) << "write " << i;
      // A write may cover several buffers at once, hence the remainder and not the size itself is
      // checked.
      if (i + 1 < Writes.size()) {  // the last is the close's flush
        EXPECT_EQ(Writes[i].n % B, 0u) << "write " << i;
      }
    }
  }
}

// Each read of the file, where it started and how much it asked for.
std::vector<FileCall> Reads;
// Notes the size asked for, even when the host returns less; the checks on where a read was meant
// to end depend on that.
ssize_t RecordingRead(int fd, void* buf, size_t n) {
  Reads.push_back({lseek(fd, 0, SEEK_CUR), n});
  return RealHostCalls.read(fd, buf, n);
}

// A UTF-8 text read through a table comes out as the decode of the whole
// file gives it, wherever the reads cut its characters; a read after one
// that cut a character ends at a page of the file (4096 bytes), so that the
// reads stay in step with the host's pages.
TEST_F(TextFileTest, AUtf8ReadGivesTheWholeDecodeWhereverItsReadsCutACharacter) {
  const std::string chars[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xD0\x96"};
  std::string text;
  // Runs of 0 to 6 letters against four characters of 2, 3, 4 and 2 bytes repeat their pairing
  // only after 28 rounds, so buffer ends can fall at different places within a character. The text
  // goes on past five buffers to force several reads.
  for (int i = 0; text.size() < 5 * TextBufferSize; ++i) {
    text += std::string(static_cast<size_t>(i % 7), 'a');
    text += chars[static_cast<size_t>(i) % 4];
    if (i % 13 == 0) text += '\n';
  }
  Put("utf8.txt", text);
  // The reference is one decode of the whole text, with no read boundaries in it. A tail of 0
  // confirms that the text itself does not end inside a character.
  CharTable want;
  std::string wantBytes(text.size(), '\0');
  size_t wantLen = 0, tail = 0;
  ASSERT_TRUE(DecodeToTablePortable(want, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                    reinterpret_cast<uint8_t*>(wantBytes.data()), wantLen, tail));
  ASSERT_EQ(tail, 0u);
  wantBytes.resize(wantLen);

  CharTable table;
  AssignText(ch, "UTF8.TXT");
  ResetBytes(ch, false);
  SetTextTable(ch, &table);
  Reads.clear();
  HostCalls.read = RecordingRead;
  // Sized by the source, which is room enough because the decoded text is no longer than its UTF-8
  // form; the resize then cuts it to what was read.
  std::string got(text.size(), '\0');
  got.resize(ReadBytes(ch, reinterpret_cast<uint8_t*>(got.data()), got.size()));
  HostCalls = RealHostCalls;
  EXPECT_FALSE(ch.notUtf8);
  CloseText(ch);
  ASSERT_EQ(IoResult(), 0);
  EXPECT_EQ(got, wantBytes);
  // Only the first count entries of each table are compared. The bytes alone would not do, since
  // two tables could give the same byte to different characters.
  EXPECT_EQ(std::vector<char32_t>(table.point, table.point + table.count),
            std::vector<char32_t>(want.point, want.point + want.count));
  ASSERT_GT(Reads.size(), 5u);
  for (size_t i = 0; i + 1 < Reads.size(); ++i) {
    const off_t end = Reads[i].offset + static_cast<off_t>(Reads[i].n);
    // A request that reaches past the end of the file comes back short, so the next one need not
    // start where this one asked to end.
    if (end > static_cast<off_t>(text.size())) break;  // the last read, short at the end of the file
    // After the first read, a request smaller than the buffer marks one that follows a cut
    // character; its end is checked, not its size.
    if (i > 0 && Reads[i].n < TextBufferSize) {
      EXPECT_EQ(end % 4096, 0) << "read " << i;
    }
    EXPECT_EQ(Reads[i + 1].offset, end) << "read " << i;  // the file is read through, every byte once
  }
}

TEST_F(TextFileTest, FailedOpensAndMisuseLeaveTheirErrors) {
  mkdir("sub", 0755);
  Put("there.txt", "x\r\n");
  struct Case {
    const char* name;
    bool write;
    int error;
  };
  // 2 is a missing name in a directory that exists, 3 a directory or drive that cannot be reached,
  // and 5 a directory where a file is wanted. THERE.TXT\X gives 3 because it uses a file as a
  // directory.
  const Case cases[] = {
      {"MISSING.TXT", false, 2},   {"NODIR\\X.TXT", false, 3}, {"THERE.TXT\\X", false, 3},
      {"SUB", false, 5},           {"SUB", true, 5},           {"NODIR\\X.TXT", true, 3},
      {"A:\\X.TXT", false, 3},     {"B:X.TXT", true, 3},       {"", false, 2},
  };
  for (const Case& c : cases) {
    // Each row has its own channel, so ch is still unassigned and closed for the misuse checks
    // after the loop.
    TextChannel t;
    AssignText(t, c.name);
    if (c.write) RewriteTextExclusive(t); else ResetText(t);
    EXPECT_FALSE(IsOpen(t)) << c.name;
    EXPECT_EQ(IoResult(), c.error) << c.name << (c.write ? " for writing" : " for reading");
  }

  std::string line;
  ReadTextLine(ch, line);
  EXPECT_EQ(IoResult(), 103) << "read on a closed channel";
  CloseText(ch);
  EXPECT_EQ(IoResult(), 103) << "close of a closed channel";
  AssignText(ch, "THERE.TXT");
  ResetText(ch);
  // The channel is open for reading here, which makes a write 105; further down it is open for
  // writing, which makes a read 104.
  WriteTextLine(ch, "no");
  EXPECT_EQ(IoResult(), 105);
  CloseText(ch);
  // The name is still THERE.TXT and the file exists, so RewriteTextExclusive would refuse it with
  // 5; RewriteFresh opens it all the same.
  RewriteFresh(ch);
  ReadTextLine(ch, line);
  EXPECT_EQ(IoResult(), 104);
  CloseText(ch);
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(TextFileTest, ExclusiveCreateIsOwnerOnlyAndRefusesTakenNames) {
  AssignText(ch, "T1.TMP");
  RewriteTextExclusive(ch);
  ASSERT_EQ(IoResult(), 0);
  WriteTextLine(ch, "x");
  CloseText(ch);
  EXPECT_EQ(ModeOf("t1.tmp"), 0600u);
  EXPECT_EQ(Get("t1.tmp"), "x\r\n");

  Put("taken.tmp", "keep");
  // The link's target does not exist, so an open that followed the link would create victim.txt,
  // which the last check looks for.
  ASSERT_EQ(symlink("victim.txt", "dangling.tmp"), 0);
  Put("target.txt", "keep");
  ASSERT_EQ(symlink("target.txt", "link.tmp"), 0);
  // T1.TMP is the file this test has just written: a name is refused even when the same program
  // made the file.
  for (const char* name : {"TAKEN.TMP", "T1.TMP", "DANGLING.TMP", "LINK.TMP"}) {
    TextChannel t;
    AssignText(t, name);
    RewriteTextExclusive(t);
    EXPECT_FALSE(IsOpen(t)) << name;
    EXPECT_EQ(IoResult(), 5) << name;
  }
  EXPECT_EQ(Get("taken.tmp"), "keep");
  EXPECT_EQ(Get("target.txt"), "keep");
  EXPECT_FALSE(Exists("victim.txt")) << "a link was followed";
}

TEST_F(TextFileTest, TellAndSeekFindLinesAgain) {
  AssignText(ch, "BIG.TXT");
  RewriteTextExclusive(ch);
  std::vector<uint64_t> written;
  for (int i = 0; i < 5000; ++i) {
    written.push_back(TextTell(ch));
    WriteTextLine(ch, "line " + std::to_string(i));
  }
  CloseText(ch);
  ASSERT_EQ(IoResult(), 0);

  ResetText(ch);
  std::vector<uint64_t> read;
  std::string line;
  while (!EofText(ch)) {
    read.push_back(TextTell(ch));
    ReadTextLine(ch, line);
  }
  // Equal lists mean that TextTell gives the place of the next unread byte while reading, not how
  // far the buffer has been filled from the file.
  EXPECT_EQ(read, written);
  for (int target : {4999, 3, 2500, 0, 2501}) {  // behind, inside and ahead of the buffer
    TextSeek(ch, written[target]);
    ReadTextLine(ch, line);
    EXPECT_EQ(line, "line " + std::to_string(target));
    ReadTextLine(ch, line);
    // Reading past the last line gives an empty string and no error; the check of IoResult at the
    // end relies on it.
    EXPECT_EQ(line, target == 4999 ? "" : "line " + std::to_string(target + 1));
  }
  TextSeek(ch, written[4999]);
  ReadTextLine(ch, line);
  EXPECT_TRUE(EofText(ch));
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(TextFileTest, SeekPastACtrlZInTheBufferReadsOnAndBackStopsAgain) {
  // "ab" and its line end fill offsets 0 to 3, "cd" 4 and 5, and the Ctrl-Z is at 6, so "ef"
  // starts at 7.
  Put("z.txt", "ab\r\ncd\x1a" "ef\r\ngh\r\n");
  AssignText(ch, "Z.TXT");
  ResetText(ch);
  std::string line;
  ReadTextLine(ch, line);
  ReadTextLine(ch, line);
  EXPECT_EQ(line, "cd");
  EXPECT_TRUE(EofText(ch));
  TextSeek(ch, 7);  // just after the Ctrl-Z
  EXPECT_FALSE(EofText(ch));
  ReadTextLine(ch, line);
  EXPECT_EQ(line, "ef");
  // The end of file found at a Ctrl-Z belongs to the position, not to the channel: a seek clears
  // it, and reading up to the same byte sets it again.
  TextSeek(ch, 4);  // back before it
  ReadTextLine(ch, line);
  EXPECT_EQ(line, "cd");
  EXPECT_TRUE(EofText(ch));
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(TextFileTest, ALargerBufferWritesInLargerBlocks) {
  // Static because the channel writes from this memory until it is closed, so it must live at
  // least that long; it is also large for the stack.
  static uint8_t big[3 * TextBufferSize];
  TextChannel t;
  SetTextBuffer(t, big, sizeof big);
  AssignText(t, "BIG.TXT");
  RewriteTextExclusive(t);
  WriteTextRaw(t, std::string(2 * TextBufferSize, 'a'));
  EXPECT_EQ(Get("big.txt").size(), 0u) << "two channel buffers' worth stays buffered";
  // This makes 3B + 1 bytes in all: the 3B that fill the buffer go out now, and the last one waits
  // for the close.
  WriteTextRaw(t, std::string(TextBufferSize + 1, 'b'));
  EXPECT_EQ(Get("big.txt").size(), sizeof big);
  CloseText(t);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(Get("big.txt"), std::string(2 * TextBufferSize, 'a') + std::string(TextBufferSize + 1, 'b'));
}

TEST_F(TextFileTest, InjectedFaultsFailReadsAndWrites) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "some line of text\r\n";
  Put("in.txt", text);

  InjectFileFault(FileFault::Read, 20000);
  AssignText(ch, "IN.TXT");
  ResetText(ch);
  std::string line;
  int lines = 0, error = 0;
  while (!EofText(ch) && error == 0) {
    ReadTextLine(ch, line);
    error = IoResult();
    if (error == 0) ++lines;
  }
  EXPECT_EQ(error, 100);
  EXPECT_GE(lines, 1);
  EXPECT_LT(lines, 4000);
  CloseText(ch);
  ClearFileFaults();
  DiscardIoResult();

  // The limit is below the size of the first block, which therefore fails whole and leaves the
  // file empty.
  InjectFileFault(FileFault::Write, 100);
  AssignText(ch, "OUT.TXT");
  RewriteTextExclusive(ch);
  WriteTextRaw(ch, text);
  EXPECT_EQ(IoResult(), 101);
  CloseText(ch);
  // The close of a channel whose write failed may leave a result of its own, which must not be
  // taken for one of the next step.
  DiscardIoResult();
  EXPECT_EQ(Get("out.txt").size(), 0u) << "the block that crosses the limit is not written";

  // Unlike the fault before, this one lets the part that fits go out, so the file ends at exactly
  // 15000 bytes. The result is read once after the close, whichever call met the full disk.
  InjectFileFault(FileFault::DiskFull, 15000);
  RewriteFresh(ch);
  WriteTextRaw(ch, text);
  CloseText(ch);
  EXPECT_EQ(IoResult(), 101);
  EXPECT_EQ(Get("out.txt").size(), 15000u);

  // The same channel and name work again once the faults are gone; nothing of the earlier failures
  // sticks to them.
  ClearFileFaults();
  RewriteFresh(ch);
  WriteTextRaw(ch, text);
  CloseText(ch);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(Get("out.txt"), text);
}

TEST_F(TextFileTest, SafeSaveReplacesTheFileAndKeepsTheOldAsBackup) {
  Put("notes.txt", "old\r\n");
  // Differs from the 0600 of the file being written, so the check after the commit shows that the
  // old file's mode was carried over.
  chmod("notes.txt", 0640);
  Put("notes.bck", "older\r\n");

  BeginSafeSave(ch, "NOTES.TXT");
  ASSERT_EQ(IoResult(), 0);
  WriteTextLine(ch, "new");
  FlushText(ch, true);
  EXPECT_EQ(Get("notes.txt"), "old\r\n") << "the user's file is untouched until the commit";
  // Three entries: the text, its earlier backup and the new file, which comes first in the list.
  // After the commit two remain, since the new file has taken the text's name.
  std::vector<std::string> during = Entries();
  ASSERT_EQ(during.size(), 3u);
  EXPECT_EQ(ModeOf(during[0]), 0600u) << during[0] << " is the new file, owner-only while written";
  CommitSafeSave(ch, "NOTES.TXT", "NOTES.BCK");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_FALSE(IsOpen(ch));

  EXPECT_EQ(Get("notes.txt"), "new\r\n");
  EXPECT_EQ(Get("notes.bck"), "old\r\n");
  EXPECT_EQ(ModeOf("notes.txt"), 0640u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"notes.bck", "notes.txt"}));

  // Saving again: the backup is the version before this save.
  BeginSafeSave(ch, "NOTES.TXT");
  WriteTextLine(ch, "newest");
  CloseText(ch);  // the saver may close before it commits
  CommitSafeSave(ch, "NOTES.TXT", "NOTES.BCK");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(Get("notes.txt"), "newest\r\n");
  EXPECT_EQ(Get("notes.bck"), "new\r\n");
}

TEST_F(TextFileTest, SafeSaveOfANewFileUsesTheUmask) {
  // A new file has no earlier mode to take over, so it gets 0666 without the bits of 027, which is
  // 0640, and not the 0600 it had while being written.
  umask(027);
  BeginSafeSave(ch, "FRESH.TXT");
  WriteTextLine(ch, "hello");
  CommitSafeSave(ch, "FRESH.TXT", "FRESH.BCK");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(Get("fresh.txt"), "hello\r\n");
  EXPECT_EQ(ModeOf("fresh.txt"), 0640u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"fresh.txt"})) << "no backup of a file that was not there";
}

TEST_F(TextFileTest, FailedSafeSaveLeavesTheUsersFiles) {
  std::string big;
  // 2000 lines of 31 bytes make 62000, enough to cross both the limit of 100 and the one of 30000.
  for (int i = 0; i < 2000; ++i) big += "a line that fills the buffers\r\n";
  struct Case {
    const char* what;
    FileFault fault;
    uint64_t after;
    bool readErrorFirst;  // the caller read the write error before committing
  };
  const Case cases[] = {
      {"write fails", FileFault::Write, 100, false},
      {"disk full, error already read", FileFault::DiskFull, 30000, true},
      {"flush to disk fails", FileFault::Sync, 0, false},
  };
  for (const Case& c : cases) {
    Put("notes.txt", "old\r\n");
    Put("notes.bck", "older\r\n");
    InjectFileFault(c.fault, c.after);
    BeginSafeSave(ch, "NOTES.TXT");
    // Peeks so that the result stays pending; at this point it only has to show that the begin
    // worked.
    ASSERT_EQ(PeekIoResult(), 0) << c.what;
    WriteTextRaw(ch, big);
    // Reading the result clears it, yet the commit below must still fail with 101. A failed write
    // therefore has to be remembered apart from the pending result, or a cut-off file would
    // replace the user's.
    if (c.readErrorFirst) {
      EXPECT_EQ(IoResult(), 101) << c.what;
    }
    CommitSafeSave(ch, "NOTES.TXT", "NOTES.BCK");
    EXPECT_EQ(IoResult(), 101) << c.what;
    // Must come before the next row, whose fault is armed on top of whatever is still set.
    ClearFileFaults();
    EXPECT_EQ(Get("notes.txt"), "old\r\n") << c.what;
    EXPECT_EQ(Get("notes.bck"), "older\r\n") << c.what;
    EXPECT_EQ(Entries(), (std::vector<std::string>{"notes.bck", "notes.txt"})) << c.what << ": temporary file left";
  }

  // Giving up is not an error: the result stays 0, the user's file keeps its text and the
  // temporary file goes.
  BeginSafeSave(ch, "NOTES.TXT");
  WriteTextLine(ch, "dropped");
  AbortSafeSave(ch);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(Get("notes.txt"), "old\r\n");
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(TextFileTest, SafeSaveRefusesWhatItMayNotReplace) {
  Put("locked.txt", "mine\r\n");
  // A rename over a file needs write permission on its directory, not on the file, so the host
  // would let a read-only file be replaced. The refusal has to come from BeginSafeSave.
  chmod("locked.txt", 0444);
  mkdir("folder", 0755);
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {{"LOCKED.TXT", 5}, {"FOLDER", 5}, {"NODIR\\X.TXT", 3}, {"A:\\X.TXT", 3}};
  for (const Case& c : cases) {
    if (geteuid() == 0 && c.error == 5 && std::string(c.name) == "LOCKED.TXT") continue;  // root may write anything
    BeginSafeSave(ch, c.name);
    EXPECT_FALSE(IsOpen(ch)) << c.name;
    EXPECT_EQ(IoResult(), c.error) << c.name;
  }
  EXPECT_EQ(Get("locked.txt"), "mine\r\n");
  // A refused begin leaves no temporary file behind either.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "locked.txt"}));
}

TEST_F(TextFileTest, SafeSaveThroughASymbolicLinkReplacesTheFileItNames) {
  mkdir("real", 0755);
  Put("real/doc.txt", "old\r\n");
  ASSERT_EQ(symlink("real/doc.txt", "doc.txt"), 0);
  BeginSafeSave(ch, "DOC.TXT");
  WriteTextLine(ch, "new");
  CommitSafeSave(ch, "DOC.TXT", "REAL\\DOC.BCK");
  EXPECT_EQ(IoResult(), 0);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report the file behind it.
  ASSERT_EQ(lstat("doc.txt", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_EQ(Get("real/doc.txt"), "new\r\n");
  EXPECT_EQ(Get("real/doc.bck"), "old\r\n");
}

// A backup the user cannot make (the planting user's link where the
// backup goes, in a shared sticky directory) stops the commit before
// anything is replaced: the user's file, the link and the file it names stay
// as they were, and no new file is left; a second commit without a backup
// then saves.
TEST_F(TextFileTest, ABackupThatCannotBeMadeStopsTheCommit) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "only root can run a part of a test as another user";
  // Other users must be able to enter the test's directory to reach the shared one inside it.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  ASSERT_TRUE(MakeSharedDir("shared"));
  Put("shared/notes.txt", "old\r\n");
  ASSERT_TRUE(GiveTo("shared/notes.txt", VictimUser));
  Put("precious", "keep me\n");
  ASSERT_TRUE(GiveTo("precious", VictimUser));
  // The link sits where the backup should go and names a file the saving user may write, so a
  // backup written through it would overwrite "precious".
  ASSERT_EQ(symlink((dir + "/precious").c_str(), "shared/notes.bck"), 0);
  ASSERT_TRUE(GiveTo("shared/notes.bck", PlantingUser));
  // The lambda reports the step that failed as a number, 0 for none, and the assertion is made on
  // that number outside it.
  const int r = RunAsUser(VictimUser, [] {
    auto out = std::make_unique<TextChannel>();
    BeginSafeSave(*out, "SHARED\\NOTES.TXT");
    if (IoResult() != 0) return 1;
    WriteTextLine(*out, "new");
    // NoBackup comes with no pending error and leaves the new file ready, so the caller can commit
    // again without writing the text a second time.
    if (CommitSafeSave(*out, "SHARED\\NOTES.TXT", "SHARED\\NOTES.BCK") != CommitEnd::NoBackup) return 2;
    if (IoResult() != 0) return 3;
    if (Get("shared/notes.txt") != "old\r\n") return 4;
    if (CommitSafeSave(*out, "SHARED\\NOTES.TXT", "") != CommitEnd::Done || IoResult() != 0) return 5;
    return 0;
  });
  EXPECT_EQ(r, 0) << "2: the commit went on without the backup, 4: the file was replaced";
  EXPECT_EQ(Get("shared/notes.txt"), "new\r\n");
  EXPECT_EQ(Get("precious"), "keep me\n");
  EXPECT_TRUE(std::filesystem::is_symlink("shared/notes.bck"));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator("shared")) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"notes.bck", "notes.txt"}));
}

TEST_F(TextFileTest, ByteReadingTakesEveryBytePastCtrlZ) {
  std::string program = "MZ\x1a\r\n";
  // Values 0 to 250 take in CR, LF and Ctrl-Z again and again, and a period of 251 does not line
  // up with buffers of a round size, so a lost or repeated block shows.
  for (int i = 0; i < 30000; ++i) program += static_cast<char>(i % 251);
  Put("prog", program);
  AssignText(ch, "PROG");
  ResetBytes(ch, false);
  ASSERT_EQ(IoResult(), 0);
  std::string got;
  uint8_t buf[7000];
  while (size_t n = ReadBytes(ch, buf, sizeof buf)) got.append(reinterpret_cast<char*>(buf), n);
  EXPECT_EQ(IoResult(), 0);
  // Compared inside EXPECT_TRUE so that a mismatch does not print 30005 bytes twice.
  EXPECT_TRUE(got == program);
  // Offset 2 is the Ctrl-Z itself, where a channel under the text rules would report the end of
  // the file.
  TextSeek(ch, 2);
  EXPECT_FALSE(EofText(ch)) << "a Ctrl-Z is data";
  EXPECT_EQ(ReadBytes(ch, buf, 3), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "\x1a\r\n");
  CloseText(ch);
  // The text rules come back for the next text opened on the channel.
  ResetText(ch);
  EXPECT_FALSE(EofText(ch));
  std::string line;
  ReadTextLine(ch, line);
  EXPECT_EQ(line, "MZ");
  EXPECT_TRUE(EofText(ch));
  CloseText(ch);
  // For update: a directory or a missing file is refused like any open.
  mkdir("dir", 0755);
  AssignText(ch, "DIR");
  ResetBytes(ch, true);
  EXPECT_EQ(IoResult(), 5);
  AssignText(ch, "NONE");
  ResetBytes(ch, true);
  EXPECT_EQ(IoResult(), 2);
  EXPECT_FALSE(IsOpen(ch));
  // A FIFO without a writer is refused at once instead of waiting for one.
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  AssignText(ch, "PIPE");
  ResetBytes(ch, false);
  EXPECT_EQ(IoResult(), 5);
  EXPECT_FALSE(IsOpen(ch));
}

TEST_F(TextFileTest, WholeFileOperations) {
  Put("a.txt", "a");
  Put("b.txt", "b");
  mkdir("dir", 0755);
  EXPECT_TRUE(DosFileExists("A.TXT"));
  EXPECT_FALSE(DosFileExists("DIR"));
  EXPECT_FALSE(DosFileExists("NONE.TXT"));
  EXPECT_TRUE(DosIsDirectory("DIR"));
  EXPECT_FALSE(DosIsDirectory("A.TXT"));

  DosRename("A.TXT", "B.TXT");
  // The host's own rename would replace b.txt without a word, so DosRename has to refuse a taken
  // name itself.
  EXPECT_EQ(IoResult(), 5) << "rename over an existing file";
  EXPECT_EQ(Get("b.txt"), "b");
  DosRename("A.TXT", "DIR\\C.TXT");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(Get("dir/c.txt"), "a");
  // a.txt has moved into the directory by now, so the source is missing and the result is 2.
  DosRename("A.TXT", "D.TXT");
  EXPECT_EQ(IoResult(), 2);

  DosErase("B.TXT");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_FALSE(Exists("b.txt"));
  DosErase("B.TXT");
  EXPECT_EQ(IoResult(), 2);
  DosErase("NODIR\\B.TXT");
  EXPECT_EQ(IoResult(), 3);
  DosErase("DIR");
  // A directory is refused with 5, the same number as for opening one as a file.
  EXPECT_EQ(IoResult(), 5);
  EXPECT_GT(DosDiskFree("C:\\"), 0);
  // A drive that is not there gives -1, which keeps it apart from a full disk with 0 bytes free.
  EXPECT_EQ(DosDiskFree("A:\\"), -1);
}

}  // namespace
