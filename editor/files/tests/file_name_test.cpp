// File-name rules: valid names, backup names, the directory mask, and the
// tab expansion of a read line.
#include <gtest/gtest.h>

#include <string>

#include "common/dosname.h"
#include "editor/core/state.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/text/text_io.h"
#include "editor/files/load.h"
#include "editor/text/text_writer.h"

namespace {

struct NameCase {
  std::string name;
  bool valid;
};

TEST(ValidFileName, AcceptsAndRefusesByTheRules) {
  const NameCase cases[] = {
      {"README", true},
      {"letter.txt", true},            // checked in upper case
      {"C:\\DOCS\\A.TXT", true},
      {"C:A.TXT", true},               // drive without a directory
      {"\\A.TXT", true},
      {"DOCS\\V1.0\\A.TXT", true},     // dots and digits in directory names
      // Any name the host can hold: long names, signs, blanks, a leading dot.
      {"ABCDEFGHI.TXT", true},
      {"ABCDEFGHIJ", true},
      {"A.B.C", true},
      {".PROFILE", true},
      {"C:\\DOCS\\.X", true},
      {"!#$%&-@_.TXT", true},
      {"A+B.TXT", true},
      {"A B.TXT", true},
      {"\x82" "A.TXT", true},
      {"C:\\MY_DIR\\A.TXT", true},
      {"\\SRV\\TEST-DATA\\BIG.TXT", true},
      {"C:\\MY DIR\\A.TXT", true},
      {"MY-APP/CMAKELISTS.TXT", true},   // "/" separates components too
      {std::string(255, 'N'), true},     // the longest component a host entry holds
      {std::string(256, 'N'), false},
      {"DIR\\" + std::string(256, 'D') + "\\A", false},
      // What no name may hold.
      {"A*.TXT", false},
      {"A?.TXT", false},
      {"A\x01" "B.TXT", false},          // a control character
      {"A\x7f" "B.TXT", false},
      {"", false},
      {"C:", false},
      {"C:\\", false},
      {"C:\\DOCS\\", false},           // nothing after the last backslash
      {"DOCS/", false},
      {"1:A.TXT", false},              // a drive must be a letter
      {"AB:C", false},                 // a colon elsewhere than at position 2
      {"\\DIR\\A:B", false},
      {"C:B:", false},                 // a last component "X:" after the drive
      {"C:B:C", true},                 // a colon is a character of a name
  };
  for (const NameCase& c : cases) EXPECT_EQ(ValidFileName(c.name), c.valid) << '"' << c.name << '"';
}

class BackupName : public EditorTest {};

// A DOS text's backup lies beside the file, named after the last
// component's part before its first dot; a dot in a directory, "..", and
// long paths cannot make it another file's backup.
TEST_F(BackupName, ComesFromTheLastComponentOnly) {
  const struct {
    const char* name;
    const char* backup;
  } cases[] = {
      {"NOTES", "NOTES.BCK"},
      {"LETTER.TXT", "LETTER.BCK"},
      {"C:\\TEXT\\NOTES.DOC", "C:\\TEXT\\NOTES.BCK"},
      {"C:\\V1.0\\A.TXT", "C:\\V1.0\\A.BCK"},  // not C:\\V1.BCK, a file of the parent
      {"..\\NOTES.TXT", "..\\NOTES.BCK"},     // not a hidden .BCK here
      {"A:NOTES.TXT", "A:NOTES.BCK"},
      {"ARCHIVE.TAR.GZ", "ARCHIVE.BCK"},
      {"MY NOTES.TXT", "MY NOTES.BCK"},
      {".PROFILE", ".PROFILE.BCK"},
      {"C:\\HOME\\.CONFIG\\.RC.OLD", "C:\\HOME\\.CONFIG\\.RC.BCK"},
      {"C:\\ABCDEFGH\\IJKLMNOP\\QRSTUV.TXT", "C:\\ABCDEFGH\\IJKLMNOP\\QRSTUV.BCK"},  // not cut at 26
  };
  for (const auto& c : cases) EXPECT_EQ(MakeBackupName(c.name, LineEnds::CrLf), c.backup) << c.name;
}

// Any other text keeps its whole name and adds the extension, so that files
// that differ only after their first dot keep backups of their own; on the
// host the name keeps its own spelling.
TEST_F(BackupName, OfATextThatIsNoDosTextKeepsTheWholeName) {
  const struct {
    const char* name;
    const char* backup;
  } cases[] = {
      {"FOO.C", "FOO.C.BCK"},
      {"FOO.H", "FOO.H.BCK"},
      {"README", "README.BCK"},
      {"C:\\V1.0\\A.TXT", "C:\\V1.0\\A.TXT.BCK"},
      {"ARCHIVE.TAR.GZ", "ARCHIVE.TAR.GZ.BCK"},
      {".PROFILE", ".PROFILE.BCK"},
      {"MY NOTES.TXT", "MY NOTES.TXT.BCK"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeBackupName(c.name, LineEnds::Lf), c.backup) << c.name;

  const struct {
    const char* path;
    const char* backup;
  } hostCases[] = {
      {"/src/foo.c", "/src/foo.c.bck"},
      {"/src/README", "/src/README.bck"},
      {"/home/ann/.bashrc", "/home/ann/.bashrc.bck"},
      {"/v1.0/Notes.Final.txt", "/v1.0/Notes.Final.txt.bck"},
  };
  for (const auto& c : hostCases) EXPECT_EQ(HostBackupPath(c.path), c.backup) << c.path;
}

// A backup name longer than a name holds is taken relative to the current
// directory, never cut.
TEST_F(BackupName, TooLongForANameIsRelativeNotCut) {
  EnterTempDir();
  const std::string cwd = DosCurrentDir();
  std::string name = cwd + "\\" + std::string(60 - cwd.size(), 'N');  // 61 characters, no extension
  ASSERT_LE(name.size(), 64u);
  EXPECT_EQ(MakeBackupName(name, LineEnds::CrLf), std::string(60 - cwd.size(), 'N') + ".BCK");
  EXPECT_EQ(MakeBackupName(name, LineEnds::Lf), std::string(60 - cwd.size(), 'N') + ".BCK");
}

TEST(DirMask, TakesTheDriveOrDirectoryAndGivesTheDriveItsRoot) {
  const struct {
    const char* answer;
    const char* name;  // after the dialog's reading, before upper case
    const char* mask;
  } cases[] = {
      {"a:test", "a:\\test", "A:\\"},
      {"C:\\DOCS\\A.TXT", "C:\\DOCS\\A.TXT", "C:\\DOCS\\"},
      {"docs\\sub\\a.txt", "docs\\sub\\a.txt", "DOCS\\SUB\\"},
      {"A:", "A:\\", "A:\\"},
      {"A.TXT", "A.TXT", "*.*"},  // no drive, no directory: the mask stays
      {"\\A.TXT", "\\A.TXT", "\\"},
  };
  for (const auto& c : cases) {
    std::string name = c.answer, mask = "*.*";
    TakeDirMask(name, mask);
    EXPECT_EQ(name, c.name) << c.answer;
    EXPECT_EQ(mask, c.mask) << c.answer;
  }
  // A 64-character answer is not cut after the inserted backslash (the
  // dialog then sees that it is too long).
  std::string name = "A:" + std::string(62, 'X'), mask;
  TakeDirMask(name, mask);
  EXPECT_EQ(name, "A:\\" + std::string(62, 'X'));
}

class ExpandTabsTest : public EditorTest {};

TEST_F(ExpandTabsTest, ExpandsToStopsEveryEightColumnsWhileTheLineIsShortEnough) {
  const struct {
    int maxLineLen;
    std::string in, out;
    int left;  // position of the tab left in the line
  } cases[] = {
      {120, "no tabs", "no tabs", 0},
      {120, "\tX", std::string(8, ' ') + "X", 0},
      {120, "1234567\tX", "1234567 X", 0},  // the X lands at column 9
      {120, "12345678\tX", "12345678" + std::string(8, ' ') + "X", 0},
      {120, "a\tb\tc", "a       b       c", 0},
      {120, "\t\t", std::string(16, ' '), 0},
      {80, std::string(75, 'a') + "\t", std::string(75, 'a') + "\t", 76},  // 75 is not below 72
      {80, std::string(64, 'a') + "\t\t", std::string(64, 'a') + std::string(8, ' ') + "\t", 73},
      {80, std::string(69, 'a') + "\tX", std::string(69, 'a') + "   X", 0},  // 71 is below 72
  };
  for (const auto& c : cases) {
    Ed.MaxLineLen = c.maxLineLen;
    Ed.TabsLeft = false;
    Ed.LineBuffer = c.in;
    EXPECT_EQ(ExpandTabs(), c.left) << c.in;
    EXPECT_EQ(Ed.LineBuffer, c.out) << c.in;
    EXPECT_EQ(Ed.TabsLeft, c.left != 0) << c.in;
  }
  // A line without tabs never clears a TabsLeft set earlier in the load.
  Ed.TabsLeft = true;
  Ed.LineBuffer = "plain";
  ExpandTabs();
  EXPECT_TRUE(Ed.TabsLeft);
}

}  // namespace
