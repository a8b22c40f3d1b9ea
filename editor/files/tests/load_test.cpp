// Loading files into the active window and the file-name dialog.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/testing/headless.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/text/text_io.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/files/tests/files_fixture.h"

namespace {

class LoadTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    Settings.UseOverflow = false;
  }
  void TearDown() override {
    if (IsOpen(IoChannel)) CloseText(IoChannel);
    DiscardIoResult();
    FilesTest::TearDown();
  }

  // Sets both fields together, because the room a line takes on the heap follows from its greatest
  // length: 120 characters give records of 131 bytes, 80 give 91. Changing one alone would put the
  // memory checks out of step with the lines.
  void SetLineLength(int maxLineLen) {
    Ed.MaxLineLen = maxLineLen;
    Ed.LineRecSize = maxLineLen + 11;
  }
};

// One row of the table below: the bytes put on disk, the line length in force, and what the load
// must make of them. Alerts and partial are separate, since mixed line ends or a kept tab raise an
// alert though nothing of the file is lost.
struct FileCase {
  const char* what;
  std::string bytes;
  int maxLineLen;
  std::vector<std::string> lines;
  int alerts;    // warning boxes at the end of the load, each closed with Esc
  bool partial;  // the text does not hold the whole file
  LineEnds ends; // the form the text saves in
};

TEST_F(LoadTest, ReadsTheBytesOfTextFilesIntoTheChain) {
  constexpr LineEnds CrLf = LineEnds::CrLf, Lf = LineEnds::Lf;
  std::string high1, high2;
  for (int c = 128; c < 192; ++c) high1 += static_cast<char>(c);
  for (int c = 192; c < 256; ++c) high2 += static_cast<char>(c);
  std::string lfOnly;
  std::vector<std::string> lfLines;
  for (int i = 0; i < 30; ++i) {
    lfOnly += "abcdefghi\n";
    lfLines.push_back("abcdefghi");
  }
  const std::string long300 = std::string(150, 'x') + std::string(150, 'y');
  const std::string long100k(100000, 'z');
  const std::string tab75 = std::string(75, 'a') + "\tZ";
  const std::string chars255(255, 'w');

  const std::vector<FileCase> cases = {
      // A file without lines takes a new text's form.
      {"zero bytes", "", 120, {""}, 0, false, Lf},
      {"Ctrl-Z first, more after it", "\x1a" "after\r\n", 120, {""}, 1, true, Lf},
      {"NUL and control bytes", std::string("a\0b\x01\x1b\x7f\r\nnext\r\n", 14), 120,
       {std::string("a\0b\x01\x1b\x7f", 6), "next"}, 0, false, CrLf},
      {"bytes 128..255", high1 + "\r\n" + high2 + "\r\n", 120, {high1, high2}, 0, false, CrLf},
      {"Ctrl-Z in the middle", "one\r\ntw\x1ao\r\nthree\r\n", 120, {"one", "tw"}, 1, true, CrLf},
      {"Ctrl-Z as the last byte", "one\r\ntwo\r\n\x1a", 120, {"one", "two"}, 0, false, CrLf},
      {"no final line end", "a\r\nb", 120, {"a", "b"}, 0, false, CrLf},
      {"final line end", "a\r\nb\r\n", 120, {"a", "b"}, 0, false, CrLf},
      {"empty lines", "\r\na\r\n\r\n\r\nb\r\n", 120, {"", "a", "", "", "b"}, 0, false, CrLf},
      {"a CR not before an LF is a character", "a\rb\r\nc\r", 120, {"a\rb", "c\r"}, 0, false, CrLf},
      {"a CR before the CR LF stays in the line", "a\r\r\n", 120, {"a\r"}, 0, false, CrLf},
      {"LF line ends", "ab\ncd\n", 120, {"ab", "cd"}, 0, false, Lf},
      {"LF line ends, no final one", "ab\ncd", 120, {"ab", "cd"}, 0, false, Lf},
      {"thirty LF lines", lfOnly, 240, lfLines, 0, false, Lf},
      {"mixed, most in CR LF: said once", "x\r\n\ny\r\n", 120, {"x", "", "y"}, 1, false, CrLf},
      {"mixed, most in LF: said once", "x\r\n\ny\n", 120, {"x", "", "y"}, 1, false, Lf},
      {"as many of each: CR LF", "x\r\ny\n", 120, {"x", "y"}, 1, false, CrLf},
      {"255 characters and CR LF are whole", chars255 + "\r\n", 240, {chars255.substr(0, 240)}, 1, true, CrLf},
      {"300 characters, MaxLineLen 120", long300 + "\r\nnext\r\n", 120, {long300.substr(0, 120), "next"}, 1, true,
       CrLf},
      {"a 1000-character LF line", std::string(1000, 'k') + "\nnext\n", 120, {std::string(120, 'k'), "next"}, 1, true,
       Lf},
      {"100000 characters", long100k + "\r\nnext", 120, {long100k.substr(0, 120), "next"}, 1, true, CrLf},
      {"two cut lines, one alert", long300 + "\r\n" + long300 + "\r\n", 120,
       {long300.substr(0, 120), long300.substr(0, 120)}, 1, true, CrLf},
      {"tabs expanded", "\tX\r\n1234567\tY\r\n", 120, {"        X", "1234567 Y"}, 0, false, CrLf},
      {"a tab kept at MaxLineLen 80", tab75 + "\r\n", 80, {tab75}, 1, false, CrLf},
      {"cut and a tab kept: two alerts", tab75 + std::string(10, 'b') + "\r\n", 80,
       {(tab75 + std::string(10, 'b')).substr(0, 80)}, 2, true, CrLf},
      {"a binary: cut at its Ctrl-Z", std::string("\x7f" "ELF\x02\x01\0\0\n\x1a\x03\0>\0\n", 16), 120,
       {std::string("\x7f" "ELF\x02\x01\0\0", 8)}, 1, true, Lf},
  };

  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetLineLength(c.maxLineLen);
    WriteFile("in.txt", c.bytes);
    for (int i = 0; i < c.alerts; ++i) HeadlessKeys({Key::Esc});
    bool loaded = false;
    try {
      loaded = LoadFromCommandLine("in.txt");
    } catch (const HeadlessScriptDry&) {
      ADD_FAILURE() << "more alerts than expected";
      continue;
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Texts(), c.lines);
    EXPECT_EQ(HeadlessKeysLeft(), 0) << "fewer alerts than expected";
    EXPECT_EQ(Ed.Active.Partial, c.partial);
    EXPECT_EQ(Ed.Active.Ends, c.ends);
    // The chain is well formed: numbered 1..n, linked both ways, ends nil.
    LineRec* first = Ed.Active.TopLine;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->prev, nullptr);
    int n = 0;
    for (LineRec* l = first; l; l = l->next) {
      EXPECT_EQ(l->number, ++n);
      if (l->next) {
        EXPECT_EQ(l->next->prev, l);
      } else {
        EXPECT_EQ(l, Ed.Active.LastLine);
      }
    }
  }
}

TEST_F(LoadTest, TheAlertsSayWhatWasLost) {
  WriteFile("long.txt", std::string(300, 'x') + "\r\n");
  // No key is queued, so the load stays at its alert and the screen is taken as it stands there.
  std::string screen = ScreenWhileWaiting([&] { LoadFromCommandLine("long.txt"); });
  EXPECT_NE(screen.find("Records Truncated - Max Record Length = 120"), std::string::npos) << screen;

  SetLineLength(80);
  // Nothing follows the tab, and expanding it would give exactly 80 characters; even that counts
  // as too long at MaxLineLen 80.
  WriteFile("tab.txt", std::string(75, 'a') + "\t\r\n");
  screen = ScreenWhileWaiting([&] { LoadFromCommandLine("tab.txt"); });
  EXPECT_NE(screen.find("Tabs not expanded - record length too short!"), std::string::npos) << screen;
}

TEST_F(LoadTest, ShowsProgressAndTheLineCountAndSwitchesLinkedWindowsOff) {
  WriteFile("three.txt", "a\r\nb\r\nc\r\n");
  // LoadFile asks for no name: it shows the one in Ed.Active and reads from IoChannel, so both
  // have to be set beforehand, as the dialog otherwise does.
  Ed.Active.FileName = "THREE.TXT";
  AssignText(IoChannel, Ed.Active.FileName);
  Ed.LinkWindows = true;
  // The mark is drawn by hand so that the blanks found there after the load prove it was wiped.
  FASTDISPLAY(79, 25, 0x07, "Lk");
  LoadFile();
  EXPECT_EQ(ScreenText(24, 1, 9), "THREE.TXT");
  EXPECT_EQ(ScreenText(25, 20, 34), "Loading file...");
  // The blank after the 3 shows that no further digit follows. ScreenText takes the row first,
  // CellAttr below takes the column first.
  EXPECT_EQ(ScreenText(25, 39, 40), "3 ");
  EXPECT_EQ(CellAttr(39, 25), Settings.ControlColor);
  EXPECT_FALSE(Ed.LinkWindows);
  EXPECT_EQ(ScreenText(25, 79, 80), "  ");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LoadTest, ANameThatCannotBeOpenedStartsANewFile) {
  Ed.Active.FileName = "MISSING.TXT";
  AssignText(IoChannel, Ed.Active.FileName);
  uint32_t before = HeadlessClock();
  LoadFile();
  // Eleven characters and nine blanks fill columns 28 to 47, so the blanks are part of what is
  // checked.
  EXPECT_EQ(ScreenText(25, 28, 47), "New File..." + std::string(9, ' '));
  // The clock is the headless one, so the time that passed shows that the message stood for at
  // least the set delay.
  EXPECT_GE(HeadlessClock() - before, static_cast<uint32_t>(Settings.MessageDelay));
  // A text is never without a line: with nothing to read, the chain is one empty line.
  EXPECT_EQ(Texts(), std::vector<std::string>{""});
  EXPECT_FALSE(Ed.Active.Partial);
  EXPECT_FALSE(IsOpen(IoChannel));
  EXPECT_EQ(IoResult(), 0);  // the failed open leaves nothing pending

  // Through the dialog: the name is kept for the save, in upper case.
  EXPECT_TRUE(LoadFromCommandLine("new.txt"));
  EXPECT_EQ(Ed.Active.FileName, "NEW.TXT");
  EXPECT_EQ(Texts(), std::vector<std::string>{""});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "new.txt"));  // loading creates nothing
}

TEST_F(LoadTest, ADirectoryIsNotTakenAsTheFile) {
  std::filesystem::create_directory(dir_ / "sub");
  WriteFile("ok.txt", "fine\r\n");
  // The dialog refuses it and asks again.
  HeadlessType("ok.txt");
  HeadlessKeys({Key::Enter});
  // The name from the command line is refused with one beep, and the queued answer is then taken,
  // which is why the call still succeeds.
  EXPECT_TRUE(LoadFromCommandLine("sub"));
  EXPECT_EQ(Ed.Active.FileName, "OK.TXT");
  EXPECT_EQ(Texts(), std::vector<std::string>{"fine"});
  EXPECT_EQ(HeadlessBeeps(), 1);

  // Given to the loader itself, it is a name that cannot be opened.
  FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);  // as the dialog does before a load
  Ed.Active.FileName = "SUB";
  AssignText(IoChannel, "SUB");
  LoadFile();
  EXPECT_EQ(Texts(), std::vector<std::string>{""});
  EXPECT_EQ(ScreenText(25, 28, 38), "New File...");
}

TEST_F(LoadTest, AFileTooBigForMemoryLoadsAsFarAsItFitsAndIsMarkedPartial) {
  WriteFile("big.txt", Joined(Numbered(40)));
  LeaveRoomFor(10);
  std::string screen = ScreenWhileWaiting([&] { LoadFromCommandLine("big.txt"); });
  EXPECT_NE(screen.find("Memory full -- editing partial file!"), std::string::npos) << screen;
  if (IsOpen(IoChannel)) CloseText(IoChannel);  // the alert stopped the load before its end
  // The first run only showed the alert. This one closes it with Esc and runs to its end, with the
  // same room as before because the dialog frees the old lines first.
  HeadlessKeys({Key::Esc});
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  EXPECT_EQ(Texts(), Numbered(10));
  EXPECT_TRUE(Ed.Active.Partial);
  // The load gave up only when not even one more record would fit.
  EXPECT_LT(HeapMaxAvail(), static_cast<uint32_t>(Ed.LineRecSize));
  EXPECT_FALSE(IsOpen(IoChannel));

  // A file that fits exactly is whole, even though memory is now full.
  WriteFile("ten.txt", Joined(Numbered(10)));
  HeadlessKeys({Key::Esc});
  ASSERT_TRUE(LoadFromCommandLine("ten.txt"));
  EXPECT_EQ(Texts(), Numbered(10));
  EXPECT_FALSE(Ed.Active.Partial);
}

// The heap-size field allows heaps far larger than the delivered one: a text
// of more lines than a 16-bit number counts is numbered right through, and
// the commands that go by line number find its lines.
TEST_F(LoadTest, TheLargestHeapNumbersEveryLineOfALongText) {
  Settings.UseOverflow = false;
  // The largest heap a 16-bit count of blocks can describe. The heap is set up anew before any
  // line is made, so no line of an earlier one is in use.
  HeapInit(0xFFFFu * HeapBlockBytes);
  InitScreenStack();
  std::string bytes;
  // Each line holds its own number as text, so a line found by number can be told by its content.
  // Forty thousand is beyond 32767, and a signed 16-bit number would turn it into -25536.
  for (int i = 1; i <= 40000; ++i) bytes += std::to_string(i) + "\r\n";
  WriteFile("long.txt", bytes);
  ASSERT_TRUE(LoadFromCommandLine("long.txt"));
  ASSERT_FALSE(Ed.Active.Partial);
  ASSERT_EQ(Ed.Active.LastLine->number, 40000);
  int32_t n = 0;
  for (LineRec* l = Ed.Active.TopLine; l; l = l->next) ASSERT_EQ(l->number, ++n);

  // The answer is queued first because the command pressed below asks for it at once.
  HeadlessType("L39000");
  HeadlessKeys({Key::Enter});
  Press({7});  // Ctrl-G
  EXPECT_EQ(LineText(Ed.Active.CurLine), "39000");
  EXPECT_EQ(ScreenText(1, 1, 5), "39000");
  ShowPosition(Ed.Active);
  EXPECT_EQ(ScreenText(25, 50, 64), "T=39000 C=39000");  // five digits: shorter labels, whole numbers

  // Deleting the first line renumbers all the others.
  Press({Key::CtrlPgUp, 25});  // Ctrl-PgUp, Ctrl-Y
  EXPECT_EQ(LineText(Ed.Active.TopLine), "2");
  EXPECT_EQ(Ed.Active.LastLine->number, 39999);
}

TEST_F(LoadTest, WithOverflowFilesATooBigFileSpillsWholeIntoTheOverflowFile) {
  Settings.UseOverflow = true;
  WriteFile("big.txt", Joined(Numbered(40)));
  LeaveRoomFor(10);
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  EXPECT_EQ(Texts(), Numbered(10));
  EXPECT_FALSE(Ed.Active.Partial);
  ASSERT_FALSE(Ed.Active.OverflowName.empty());
  EXPECT_EQ(Ed.Active.TotalLines, 40);
  EXPECT_EQ(Ed.Active.NextFileLine, 11);
  std::ifstream in(HostPath(Ed.Active.OverflowName), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The overflow file holds all forty lines, those in memory included, not just the ones that
  // found no room.
  EXPECT_EQ(bytes, Joined(Numbered(40)));
}

TEST_F(LoadTest, TheCommandLineNameIsTakenOnceWithoutAPrompt) {
  WriteFile("a.txt", "first\r\nsecond\r\n");
  WriteFile("b.txt", "other\r\n");
  ASSERT_TRUE(LoadFromCommandLine("a.txt"));
  EXPECT_EQ(Ed.Active.FileName, "A.TXT");
  EXPECT_EQ(Ed.Active.BackupName, "A.BCK");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "second"}));
  // The first use of the name clears the flag, and that is what makes the next call ask.
  EXPECT_FALSE(Ed.UseCommandLineName);

  // Later calls always ask, though the command line still holds the name.
  HeadlessType("b.txt");
  HeadlessKeys({Key::Enter});
  ASSERT_TRUE(EnterFileName());
  EXPECT_EQ(Ed.Active.FileName, "B.TXT");
  EXPECT_EQ(Texts(), std::vector<std::string>{"other"});
  // The typed name was read, so the prompt did come up.
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

TEST_F(LoadTest, ATypedNameGivesAFreshTextReadyForEditing) {
  WriteFile("b.txt", "x\r\ny\r\n");
  Ed.UseCommandLineName = false;
  // Each of these values differs from what a fresh text has, so the checks below show a real reset
  // and not a default that was there all along.
  Ed.Active.LeftCol = 30;
  Ed.Active.InsertMode = false;
  Ed.Active.InsertStatus = "OvrW";
  Ed.Active.Modified = true;
  Ed.Active.OverflowChanged = true;
  Ed.QuitRequested = true;
  HeadlessType("b.txt");
  HeadlessKeys({Key::Enter});
  ASSERT_TRUE(EnterFileName());
  const FileState& f = Ed.Active;
  EXPECT_EQ(f.FileName, "B.TXT");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(f.CurLine, f.TopLine);
  EXPECT_EQ(f.LeftCol, 1);
  // With the left column at 1, the right column equals the width of the window: one from column 1
  // to 80 gives 80.
  EXPECT_EQ(f.RightCol, Ed.Active.Win.Right - Ed.Active.Win.Left + 1);
  EXPECT_TRUE(f.InsertMode);
  EXPECT_EQ(f.InsertStatus, "Isrt");
  EXPECT_FALSE(f.Modified);
  EXPECT_FALSE(f.OverflowChanged);
  EXPECT_FALSE(Ed.QuitRequested);
  EXPECT_EQ(WhereX(), Ed.Active.Win.Left + 1);
  EXPECT_EQ(WhereY(), Ed.Active.Win.Top);
}

TEST_F(LoadTest, EscAtTheFirstPromptEndsTheProgram) {
  Ed.UseCommandLineName = false;
  HeadlessKeys({Key::Esc});
  // No text is loaded yet, so there is nothing to go back to. A result of -1 would mean that the
  // prompt returned instead of ending the program.
  EXPECT_EQ(ExitCodeOf([] { EnterFileName(); }), 0);
}

TEST_F(LoadTest, EscAtALaterPromptKeepsTheOldTextAsItWas) {
  // With a text already there, Esc has something to return to and no longer ends the program.
  MakeText({"keep", "this"}, "OLD.TXT");
  Ed.UseCommandLineName = false;
  Ed.Active.Modified = true;
  Ed.Active.OverflowChanged = true;
  Ed.DirMask = "C:\\OLD\\";
  // The prompt moves the cursor, so a place of its own is set here to see it put back.
  GotoXY(12, 7);
  HeadlessKeys({Key::Esc});
  EXPECT_FALSE(EnterFileName());
  EXPECT_EQ(Ed.Active.FileName, "OLD.TXT");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"keep", "this"}));
  EXPECT_TRUE(Ed.Active.Modified);  // the changes are still there to be saved
  EXPECT_TRUE(Ed.Active.OverflowChanged);
  EXPECT_EQ(Ed.DirMask, "C:\\OLD\\");
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 7);
}

TEST_F(LoadTest, AnInvalidAnswerOrEscFromTheDirectoryWindowAsksAgain) {
  WriteFile("good.txt", "g\r\n");
  Ed.UseCommandLineName = false;
  // The wildcard stands in a directory name, which makes the answer invalid. The question must
  // then come back with an empty field, or the second Enter would send the same name again.
  HeadlessType("C:\\MY*DIR\\A.TXT");
  // Invalid; then empty, which opens the directory window, left at its mask prompt.
  HeadlessKeys({Key::Enter, Key::Enter, Key::Esc});
  HeadlessType("good.txt");
  HeadlessKeys({Key::Enter});
  ASSERT_TRUE(EnterFileName());
  EXPECT_EQ(Ed.Active.FileName, "GOOD.TXT");
  EXPECT_EQ(Texts(), std::vector<std::string>{"g"});
  EXPECT_EQ(HeadlessBeeps(), 1);  // "Invalid file name!" beeps; the empty answer does not
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

TEST_F(LoadTest, ADriveAnswerGetsItsRootAndSetsTheMask) {
  Ed.UseCommandLineName = false;
  // The missing backslash is put in after the colon, giving A:\TEST, and the mask is the part up
  // to that backslash. As the name has no extension, the backup's is simply added.
  HeadlessType("a:test");
  HeadlessKeys({Key::Enter});
  ASSERT_TRUE(EnterFileName());
  EXPECT_EQ(Ed.Active.FileName, "A:\\TEST");
  EXPECT_EQ(Ed.DirMask, "A:\\");
  EXPECT_EQ(Ed.Active.BackupName, "A:\\TEST.BCK");
  EXPECT_EQ(Texts(), std::vector<std::string>{""});  // no drive A: a new file
}

TEST_F(LoadTest, LoadingReplacesTheOldTextItsBlockAndItsOverflowFile) {
  Settings.UseOverflow = true;
  const uint32_t freshFree = HeapFreeBytes();
  MakeText({"1", "2", "3", "4", "5"}, "OLD.TXT");
  UpdateOverflow(OverflowRewrite::Always);  // the text's first need of an overflow file
  const std::string oldOverflow = Ed.Active.OverflowName;
  ASSERT_TRUE(HostExists(oldOverflow));
  Ed.BlockStart = Ed.Active.TopLine;
  Ed.BlockEnd = Ed.Active.LastLine;
  Ed.BlockEndCol = 1;
  Ed.Active.BlockMarked = true;

  WriteFile("new.txt", "a\r\nb\r\n");
  HeadlessSetClock(((10 * 60 + 0) * 60 + 0) * 1000);  // another second: another overflow name
  ASSERT_TRUE(LoadFromCommandLine("new.txt"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(HeapFreeBytes(), freshFree - 2 * static_cast<uint32_t>(Ed.LineRecSize));  // the old lines are freed
  EXPECT_FALSE(Ed.Active.BlockMarked);
  EXPECT_EQ(Ed.BlockStart, nullptr);
  EXPECT_FALSE(HostExists(oldOverflow));
  // The new text fits: it has no overflow file until it needs one.
  EXPECT_EQ(Ed.Active.OverflowName, "");
  EXPECT_FALSE(IsHeld(Ed.Active.Overflow));
}

}  // namespace

namespace {

TEST_F(LoadTest, AReadErrorKeepsTheLinesReadSoFarAndMarksTheTextPartial) {
  // Reading a process's own memory file from its start fails with an I/O error.
  const std::string name = "C:\\PROC\\SELF\\MEM";
  std::string screen = ScreenWhileWaiting([&] { LoadFromCommandLine(name); });
  EXPECT_NE(screen.find("Error reading input file -- load terminated!"), std::string::npos) << screen;

  HeadlessKeys({Key::Esc});
  // The load runs under ExitCodeOf because a read error must not end the program; -1 stands for a
  // normal return.
  int exitCode = ExitCodeOf([&] { EXPECT_TRUE(LoadFromCommandLine(name)); });
  EXPECT_EQ(exitCode, -1) << "the editor ended instead of keeping what was read";
  // The very first read fails, so no line was read and the text is the one empty line, still
  // marked partial.
  EXPECT_EQ(Texts(), std::vector<std::string>{""});
  EXPECT_TRUE(Ed.Active.Partial);
  EXPECT_FALSE(IsOpen(IoChannel));
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

}  // namespace

namespace {

// Runs f with the file system's permission checks made for another user, so
// that root too meets a file it may not read.
template <class F>
void AsAnotherUser(F f) {
  const uid_t uid = geteuid();
  // Only the id used for file access changes. Moving it away from 0 also takes away root's right
  // to pass over permission bits, and setting it back to 0 restores that right.
  if (uid == 0) setfsuid(65534);
  f();
  if (uid == 0) setfsuid(0);
}

}  // namespace

// A file that exists but cannot be read is not a new file: its error is
// shown and the name asked again, so that a save cannot replace it.
TEST_F(LoadTest, AnExistingFileThatCannotBeReadIsNotANewFile) {
  WriteFile("first.txt", "first\r\n");
  // A text must be loaded first, so that the Esc below returns false instead of ending the
  // program.
  ASSERT_TRUE(LoadFromCommandLine("first.txt"));
  WriteFile("secret.txt", "not yours\r\n");
  std::filesystem::permissions("secret.txt", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The directory stays open to everyone. If the other user could not search it, the lookup itself
  // would fail and the test would no longer be about a file that is found but not readable.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec);
  // The message is gone again by the time the call returns, so its row is recorded while it is
  // shown.
  CaptureMessages();
  HeadlessType("secret.txt");
  // Enter sends the name, and Esc answers the question that comes again after the error.
  HeadlessKeys({Key::Enter, Key::Esc});
  // Starts as true, so that false can only come from the call.
  bool loaded = true;
  AsAnotherUser([&] { loaded = EnterFileName(); });
  EXPECT_FALSE(loaded);
  ASSERT_EQ(RowsAtDelay.size(), 1u);
  EXPECT_EQ(RowsAtDelay[0].substr(0, 18), "File access denied");
  EXPECT_EQ(HeadlessBeeps(), 1);
  // The refused name has not replaced the old one, so a save still goes to the first file.
  EXPECT_EQ(Ed.Active.FileName, "FIRST.TXT");
  EXPECT_EQ(Texts(), std::vector<std::string>{"first"});
}
