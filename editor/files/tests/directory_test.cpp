// The directory window over a temporary directory: masks and the directory
// put in front of the picked name, the names listed, the layouts and every
// move, paging, deletes, memory running out, and its use from the file-name
// dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/dosname.h"
#include "common/testing/headless.h"
#include "common/ioresult.h"
#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/core/movement.h"
#include "editor/files/directory.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/save.h"
#include "editor/files/tests/files_fixture.h"

namespace {

const std::string Esc(1, '\x1b');

class DirectoryTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    Settings.UseOverflow = false;
    Settings.ExplodeFrames = false;
  }
  void TearDown() override {
    DiscardIoResult();
    FilesTest::TearDown();
  }

  // Files F01 .. Fn (each holding its own name).
  void MakeFiles(int n) {
    for (int i = 1; i <= n; ++i) WriteFile(Numbered(i), Numbered(i));
  }
  static std::string Numbered(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d", i);
    return name;
  }

  // Runs the window: the mask typed (Enter alone keeps the proposed one),
  // then the keys.
  std::string Run(const std::string& mask, std::initializer_list<KeyCode> keys) {
    HeadlessType(mask);
    HeadlessKeys({Key::Enter});
    HeadlessKeys(keys);
    return DirectoryWindow();
  }

  // The cells of a row between two columns that carry an attribute.
  std::string CellsIn(int row, int c1, int c2, uint8_t attr) {
    std::string s;
    for (int c = c1; c <= c2; ++c)
      if (CellAttr(c, row) == attr) s += static_cast<char>(CellChar(c, row));
    return s;
  }

  // Runs the window until the script runs dry, then closes it with Esc (and
  // any box that waits with it): the screen is left as it stood at that
  // moment, and the rows are returned joined by newlines.
  std::string ScreenOfOpenWindow(const std::string& mask, std::initializer_list<KeyCode> keys) {
    DryTimes = 0;
    HeadlessOnDry(ShootAndClose);
    Run(mask, keys);
    HeadlessOnDry(nullptr);
    std::memcpy(VideoMemory, Shot, sizeof Shot);
    std::string all;
    for (int r = 1; r <= 25; ++r) all += ScreenRow(r) + "\n";
    return all;
  }
  static inline uint8_t Shot[ScreenCells * 2];
  static inline int DryTimes = 0;
  static bool ShootAndClose() {
    if (DryTimes++ == 0) std::memcpy(Shot, VideoMemory, sizeof Shot);
    HeadlessKeys({Key::Esc});
    return DryTimes < 10;
  }
};

// ---------------------------------------------------------------- masks

struct MaskCase {
  const char* mask;      // typed at "Mask: " ("" for Enter alone)
  std::string proposed;  // DirMask before
  std::string kept;      // DirMask after
  std::string picked;    // the first entry's name as returned
  const char* firstRow;  // the names on the first row of the box
};

TEST_F(DirectoryTest, MasksGiveTheListingAndThePrefixOfThePickedName) {
  std::filesystem::create_directory(dir_ / "docs");
  WriteFile("b.txt", "b");
  WriteFile("a.doc", "a");
  WriteFile("docs/n.txt", "n");
  WriteFile("docs/m.txt", "m");
  WriteFile("docs/z.doc", "z");
  const std::string here = DosCurrentDir();
  const std::vector<MaskCase> cases = {
      {"", "*.TXT", "*.TXT", "B.TXT", "B.TXT                         "},
      {"", "", "*.*", "A.DOC", "A.DOC          B.TXT          "},  // an empty mask is "*.*"
      {"*.*", "", "*.*", "A.DOC", "A.DOC          B.TXT          "},
      {"docs", "*.*", "docs", "DOCS\\M.TXT", "M.TXT          N.TXT          Z.DOC"},
      {"docs\\", "*.*", "docs", "DOCS\\M.TXT", "M.TXT          N.TXT          Z.DOC"},
      {"docs\\*.txt", "*.*", "docs\\*.txt", "DOCS\\M.TXT", "M.TXT          N.TXT          "},
      {"C:*.DOC", "*.*", "C:*.DOC", "C:A.DOC", "A.DOC          "},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.mask);
    Ed.DirMask = c.proposed;
    HeadlessStart();
    EXPECT_EQ(Run(c.mask, {Key::Enter}), c.picked);
    EXPECT_EQ(ScreenText(5, 19, 18 + static_cast<int>(std::string(c.firstRow).size())), c.firstRow);
    EXPECT_EQ(Ed.DirMask, c.kept);
  }
  // A whole DOS path: the picked name carries it, and it still names the file.
  HeadlessStart();
  std::string picked = Run(here + "\\DOCS\\*.TXT", {Key::Right, Key::Enter});
  EXPECT_EQ(picked, here + "\\DOCS\\N.TXT");
  EXPECT_EQ(HostPath(picked), (dir_ / "docs" / "n.txt").string());
}

TEST_F(DirectoryTest, NothingToListBeepsWithNoFilesFound) {
  std::filesystem::create_directory(dir_ / "empty");
  WriteFile(".hidden", "h");
  WriteFile("a.txt", "a");
  for (const char* mask : {"*.XYZ", "D:\\*.*", "EMPTY", "MISSING\\*.*", ".*"}) {
    SCOPED_TRACE(mask);
    HeadlessStart();
    CaptureMessages();
    RowsAtDelay.clear();
    EXPECT_EQ(Run(mask, {}), Esc);
    ASSERT_EQ(RowsAtDelay.size(), 1u);
    EXPECT_EQ(RowsAtDelay[0].substr(0, 30), "No files found!               ");
    EXPECT_EQ(CellAttr(1, 24), Settings.AlarmHi);
    EXPECT_EQ(HeadlessBeeps(), 1);
    EXPECT_EQ(PeekIoResult(), 0);
  }
}

TEST_F(DirectoryTest, AnUnreadableDirectoryListsNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  std::filesystem::create_directory(dir_ / "locked");
  WriteFile("locked/a.txt", "a");
  chmod((dir_ / "locked").c_str(), 0);
  HeadlessStart();
  EXPECT_EQ(Run("LOCKED", {}), Esc);
  EXPECT_EQ(ScreenText(24, 1, 15), "No files found!");
  chmod((dir_ / "locked").c_str(), 0755);
}

TEST_F(DirectoryTest, EscAtTheMaskPromptListsNothing) {
  MakeFiles(3);
  Ed.DirMask = "*.TXT";
  HeadlessKeys({Key::Esc});
  EXPECT_EQ(DirectoryWindow(), Esc);
  EXPECT_EQ(Ed.DirMask, "*.TXT");
  EXPECT_EQ(ScreenText(24, 1, 11), "Mask: *.TXT");
}

// ---------------------------------------------------------------- names

TEST_F(DirectoryTest, HostNamesAreListedInUpperCaseAsFarAsAnEntryHoldsThem) {
  std::filesystem::create_directory(dir_ / "subdir");
  WriteFile("Mixed Case.txt", "m");                 // a blank, lower case
  WriteFile("caf\xc3\xa9.txt", "c");                // non-ASCII bytes
  WriteFile("fifteen-chars.x", "f");                // 15 characters: listed
  WriteFile("sixteen-chars.xy", "s");               // 16: not listed
  WriteFile(".profile", "p");                        // begins with a point
  WriteFile("back\\slash", "b");                    // no DOS name can reach it
  HeadlessStart();
  std::string screen = ScreenOfOpenWindow("", {});
  // Sorted by their bytes: "C" < "F" < "M"; 0xC3 sorts after the letters.
  // A blank always parts two names: a 15-character one shows as 13 and a
  // "~" until it is selected, and then whole in the highlight.
  // A UTF-8 name shows as its characters, one cell each (é is the PC's 130).
  EXPECT_EQ(ScreenText(5, 19, 63), std::string("CAF\x82.TXT") + std::string(7, ' ') + "FIFTEEN-CHARS~ " +
                                       "MIXED CASE.TXT ")
      << screen;
  EXPECT_NE(ScreenRowUtf8(5).find("CAF\xc3\xa9.TXT       FIFTEEN"), std::string::npos) << ScreenRowUtf8(5);
  EXPECT_EQ(ScreenText(6, 19, 63), std::string(45, ' '));
  HeadlessStart();
  ScreenOfOpenWindow("", {Key::Right});
  EXPECT_EQ(ScreenText(5, 34, 63), "FIFTEEN-CHARS.XMIXED CASE.TXT ");
  EXPECT_EQ(CellsIn(5, 19, 63, Settings.DirHi), "FIFTEEN-CHARS.X");
  HeadlessStart();
  ScreenOfOpenWindow("", {Key::Right, Key::Right});
  EXPECT_EQ(ScreenText(5, 34, 63), "FIFTEEN-CHARS~ MIXED CASE.TXT ");

  // The picked name reaches the file.
  HeadlessStart();
  std::string picked = Run("", {Key::Right, Key::Right, Key::Enter});
  EXPECT_EQ(picked, "MIXED CASE.TXT");
  EXPECT_EQ(HostPath(picked), "Mixed Case.txt");
}

// The "~" is for a name of 15 characters: a UTF-8 name that fills the
// entry's 15 bytes with fewer characters shows whole, never cut inside a
// character.
TEST_F(DirectoryTest, AUtf8NameOfFewerCharactersThanItsBytesShowsWhole) {
  WriteFile("abcdefghijkl\xc3\xa9x", "u");  // 15 bytes, 14 characters
  WriteFile("b.txt", "b");
  HeadlessStart();
  ScreenOfOpenWindow("", {Key::Right});  // B.TXT selected, the other as listed
  EXPECT_NE(ScreenRowUtf8(5).find("ABCDEFGHIJKL\xc3\xa9X B.TXT"), std::string::npos) << ScreenRowUtf8(5);
}

// An entry holds 15 characters, whatever their bytes: a UTF-8 name of 15
// characters is listed like any other (13 of them and a "~", whole when
// selected, and never over the next name); one of 16 is not.
TEST_F(DirectoryTest, AUtf8NameOfFifteenCharactersIsListed) {
  WriteFile("r\xc3\xa9sum\xc3\xa9-final.md", "r");   // 15 characters, 17 bytes
  WriteFile("r\xc3\xa9sum\xc3\xa9-finale.md", "s");  // 16 characters: not listed
  WriteFile("z.txt", "z");
  HeadlessStart();
  ScreenOfOpenWindow("", {Key::Right});  // Z.TXT selected
  EXPECT_NE(ScreenRowUtf8(5).find("R\xc3\xa9SUM\xc3\xa9-FINAL.~ Z.TXT"), std::string::npos) << ScreenRowUtf8(5);
  EXPECT_EQ(ScreenRowUtf8(5).find("FINALE"), std::string::npos) << ScreenRowUtf8(5);
  HeadlessStart();
  ScreenOfOpenWindow("", {});
  EXPECT_NE(ScreenRowUtf8(5).find("R\xc3\xa9SUM\xc3\xa9-FINAL.MDZ.TXT"), std::string::npos) << ScreenRowUtf8(5);
  HeadlessStart();
  const std::string picked = Run("", {Key::Enter});
  EXPECT_EQ(HostPath(picked), "r\xc3\xa9sum\xc3\xa9-final.md");
}

TEST_F(DirectoryTest, DetailsShowSizeAndTimeOfTheSelectedFile) {
  WriteFile("a.txt", std::string(1234, 'a'));
  WriteFile("old.txt", "o");
  struct tm when = {};
  when.tm_year = 1990 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 7;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_isdst = -1;
  struct timeval tv[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimes("a.txt", tv), 0);
  // Before 1980 the packed form holds no date: the real one is shown.
  when.tm_year = 1975 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 31;
  when.tm_hour = 23;
  when.tm_min = 59;
  struct timeval old[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimes("old.txt", old), 0);

  ScreenOfOpenWindow("", {});
  EXPECT_EQ(ScreenText(4, 29, 52), "    1234 03/07/90 09:05 ");
  EXPECT_EQ(CellAttr(29, 4), Settings.DirHi);
  EXPECT_EQ(CellAttr(52, 4), Settings.DirHi);
  HeadlessStart();
  ScreenOfOpenWindow("", {Key::Right});
  EXPECT_EQ(ScreenText(4, 29, 52), "       1 12/31/75 23:59 ");
}

// A size too long for its 8 characters shows in K, else in M (rounded up),
// and a blank always stands before the date.
TEST_F(DirectoryTest, LargeSizesShowInKOrM) {
  const struct {
    uint64_t size;
    const char* shown;
  } cases[] = {
      {99999999, "99999999 "},
      {100000000, "  97657K "},
      {2097152130, "2048001K "},
      {6ULL << 30, "6291456K "},
      {20ULL << 30, "  20480M "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    WriteFile("big.dat", "");
    ASSERT_EQ(truncate("big.dat", static_cast<off_t>(c.size)), 0);  // sparse: no disk taken
    HeadlessStart();
    ScreenOfOpenWindow("", {});
    EXPECT_EQ(ScreenText(4, 29, 28 + static_cast<int>(std::strlen(c.shown))), c.shown);
    EXPECT_NE(CellChar(38, 4), ' ');  // the date follows at its column
    EXPECT_EQ(CellChar(37, 4), ' ');
  }
}

// ---------------------------------------------------------------- layout

TEST_F(DirectoryTest, FiveColumnsFillTheBoxWithNamesDetailsAndBottomRows) {
  Settings.DirColumns = 5;
  Settings.DirRows = 6;
  MakeFiles(12);
  ScreenOfOpenWindow("", {});
  // Box from (1, 3) to (79, R + 6 = 9); rows 5..7 hold the names.
  EXPECT_EQ(CellChar(1, 3), 0xC9);
  EXPECT_EQ(CellChar(79, 9), 0xBC);
  EXPECT_EQ(CellChar(80, 3), 0);
  EXPECT_EQ(CellAttr(1, 3), Settings.DirBorder);
  const std::string z(12, ' ');  // code 0 after each name, shown as blanks
  EXPECT_EQ(ScreenText(5, 4, 78), "F01" + z + "F02" + z + "F03" + z + "F04" + z + "F05" + z);
  EXPECT_EQ(ScreenText(7, 4, 78), "F11" + z + "F12" + z + std::string(45, ' '));
  EXPECT_EQ(CellsIn(5, 2, 78, Settings.DirHi), "F01");  // the selected name
  EXPECT_EQ(CellAttr(7, 5), Settings.DirLo);
  EXPECT_EQ(ScreenText(8, 33, 46), std::string(14, ' '));  // no more entries
  EXPECT_EQ(CellAttr(33, 8), Settings.DirLo);
  EXPECT_EQ(ScreenText(4, 29, 36), "       3");

  EXPECT_EQ(ScreenText(24, 1, 30), "Press any key to continue...  ");
  std::string row25 = ScreenRow(25);
  EXPECT_EQ(row25.substr(0, 61),
            std::string("Cursor control: \x1b \x18 \x19 \x1a PgUp PgDn      Drive C:  Free space: "));
  const long long free = std::stoll(row25.substr(61));
  EXPECT_GT(free, 0);
  EXPECT_EQ(CellAttr(62, 25), Settings.ControlColor);
  EXPECT_EQ(CellAttr(1, 24), Settings.ControlColor);
}

struct LayoutCase {
  int columns, rows, files;
  int x1, x2, bottom;   // the box
  int firstCol;         // where the first name stands
  bool details;         // row 4 shows the selected file
  bool more;            // "More..." below the names
};

TEST_F(DirectoryTest, BoxesForOneThreeAndFiveColumns) {
  const std::vector<LayoutCase> cases = {
      {1, 8, 7, 31, 49, 13, 34, false, false},
      {1, 2, 7, 31, 49, 8, 34, false, true},
      {3, 6, 7, 16, 64, 9, 19, true, false},
      {3, 2, 7, 16, 64, 8, 19, true, true},
      {5, 6, 7, 1, 79, 8, 4, true, false},
  };
  MakeFiles(7);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.columns * 100 + c.rows);
    HeadlessStart();
    Settings.DirColumns = c.columns;
    Settings.DirRows = c.rows;
    ScreenOfOpenWindow("", {});
    EXPECT_EQ(CellChar(c.x1, 3), 0xC9);
    EXPECT_EQ(CellChar(c.x2, c.bottom), 0xBC);
    EXPECT_EQ(CellAttr(c.firstCol, 5), Settings.DirHi);
    EXPECT_EQ(ScreenText(5, c.firstCol, c.firstCol + 2), "F01");
    EXPECT_EQ(CellChar(c.firstCol - 1, 5), ' ');
    EXPECT_EQ(CellChar(c.firstCol + 3, 5), 0);  // the stored name's code-0 characters
    EXPECT_EQ(ScreenText(4, 29, 36) == "       3", c.details);
    EXPECT_EQ(ScreenText(c.bottom - 1, 33, 46), c.more ? "   More...    " : std::string(14, ' '));
    if (c.more) {
      EXPECT_EQ(CellAttr(33, c.bottom - 1), Settings.DirLo | 0x80);
    }
  }
}

// ---------------------------------------------------------------- moves

struct MoveCase {
  int columns, rows, files;
  std::vector<KeyCode> keys;
  int picked;  // the entry Enter returns
};

TEST_F(DirectoryTest, MovesAndPagesPickTheEntryTheyLandOn) {
  using K = std::vector<KeyCode>;
  const KeyCode U = Key::Up, D = Key::Down, L = Key::Left, R = Key::Right, PU = Key::PgUp, PD = Key::PgDn;
  const std::vector<MoveCase> cases = {
      // Five columns, 12 entries, three rows (entries 11 and 12 on the last).
      {5, 6, 12, K{R, R, R, R, R, R, R, R, D}, 5},  // below 9 is empty: the top of the next column
      {5, 6, 12, K{L, R}, 1},                       // Left from 1 to the last entry, Right from 12 to 1
      {5, 6, 12, K{U}, 10},                         // the page's last slot moved up until it holds one
      {5, 6, 12, K{D, D, D}, 2},                    // 1, 6, 11, then the top of the next column
      {5, 6, 12, K{R, U}, 11},                      // from the top row: the bottom of the previous column
      {5, 6, 12, K{D, U}, 1},
      {5, 6, 12, K{R, R, R, R, D, D, D}, 6},        // 5, 10, then 15 is empty: on to 1, then 6
      // Five columns on one row: Up and Down stay on it.
      {5, 6, 3, K{U}, 3},
      {5, 6, 3, K{R, U}, 1},
      {5, 6, 3, K{D}, 2},                           // one row: the top of the next column
      // Three columns, two rows, 12 entries: pages 1..6 and 7..12.
      {3, 2, 12, K{PD}, 7},
      {3, 2, 12, K{PD, PD}, 1},                     // PgDn on the last page: back to the first
      {3, 2, 12, K{PU}, 7},                         // PgUp on the first page: to the last
      {3, 2, 12, K{PU, PU}, 1},
      {3, 2, 12, K{L}, 6},                          // Left from the page's first: its last
      {3, 2, 12, K{R, R, R, R, R, R}, 1},           // Right from the page's last: its first
      {3, 2, 12, K{D, D}, 2},                       // the bottom of a column goes to the top of the next
      {3, 2, 12, K{PD, R, R, R, R, R, D}, 7},       // 12 is the page's last slot: Down goes to its start
      {3, 2, 13, K{PD, PD, L}, 13},                 // the third page holds only 13
      {3, 2, 13, K{PD, PD, R}, 13},
      {3, 2, 13, K{PD, PD, U, D}, 13},
      // One column: Up and Down walk the entries of the page.
      {1, 4, 6, K{D, D, D}, 4},
      {1, 4, 6, K{D, D, D, D}, 1},                  // the page's end goes back to its top
      {1, 4, 6, K{U}, 4},
      {1, 4, 6, K{PD, U}, 6},
      {1, 4, 6, K{PD, D, D}, 5},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, " << c.rows << " rows, " << c.files
                                    << " files, case picking " << c.picked);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path(), ec);
    MakeFiles(c.files);
    HeadlessStart();
    Settings.DirColumns = c.columns;
    Settings.DirRows = c.rows;
    HeadlessKeys({Key::Enter});
    for (KeyCode k : c.keys) HeadlessKeys({k});
    HeadlessKeys({Key::Enter});
    EXPECT_EQ(DirectoryWindow(), Numbered(c.picked));
  }
}

TEST_F(DirectoryTest, PagingShowsTheNextPageAndItsIndicator) {
  Settings.DirColumns = 3;
  Settings.DirRows = 2;
  MakeFiles(8);
  ScreenOfOpenWindow("", {Key::PgDn});
  const std::string z(12, ' ');  // code 0 after each name, shown as blanks
  EXPECT_EQ(ScreenText(5, 19, 63), "F07" + z + "F08" + z + std::string(15, ' '));
  EXPECT_EQ(ScreenText(6, 19, 63), std::string(45, ' '));
  EXPECT_EQ(ScreenText(7, 33, 46), std::string(14, ' '));
  EXPECT_EQ(CellsIn(5, 17, 63, Settings.DirHi), "F07");
  HeadlessStart();
  ScreenOfOpenWindow("", {});
  EXPECT_EQ(ScreenText(7, 33, 46), "   More...    ");
}

TEST_F(DirectoryTest, KeysOutsideTheWindowsOwnCloseIt) {
  MakeFiles(3);
  for (KeyCode k : {Key::Esc, Key::F1, KeyCode('a'), Key::Home, Key::Del, Key::Tab}) {
    SCOPED_TRACE(k);
    HeadlessStart();
    EXPECT_EQ(Run("", {Key::CtrlC, KeyCode(18), k}), Esc);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
}

// ---------------------------------------------------------------- delete

TEST_F(DirectoryTest, CtrlDDeletesAfterYAndKeepsTheFileOtherwise) {
  Settings.DirColumns = 3;
  MakeFiles(3);
  // N: nothing happens; the question is shown in the place of the indicator.
  std::string screen = ScreenOfOpenWindow("", {Key::Right, Key::CtrlD});
  EXPECT_EQ(ScreenText(6, 33, 46), " Delete file? ") << screen;
  EXPECT_EQ(CellAttr(33, 6), Settings.DirHi | 0x80);
  HeadlessStart();
  EXPECT_EQ(Run("", {Key::Right, Key::CtrlD, KeyCode('n'), Key::Enter}), "F02");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "F02"));

  // Y: the file goes, the later entries move up.
  HeadlessStart();
  ScreenOfOpenWindow("", {Key::Right, Key::CtrlD, KeyCode('y')});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "F02"));
  const std::string z(12, ' ');  // code 0 after each name, shown as blanks
  EXPECT_EQ(ScreenText(5, 19, 63), "F01" + z + "F03" + z + std::string(15, ' '));
  EXPECT_EQ(CellsIn(5, 17, 63, Settings.DirHi), "F03");
  EXPECT_EQ(ScreenText(6, 33, 46), std::string(14, ' '));

  // The last entry: the selection moves back to the one before.
  HeadlessStart();
  EXPECT_EQ(Run("", {Key::Right, Key::CtrlD, KeyCode('Y'), Key::Enter}), "F01");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "F03"));
  // The only entry: the window closes with nothing picked.
  HeadlessStart();
  EXPECT_EQ(Run("", {Key::CtrlD, KeyCode('y'), Key::CtrlD, KeyCode('y')}), Esc);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(DirectoryTest, DeletingTheOnlyEntryOfTheLastPageShowsThePageBefore) {
  Settings.DirColumns = 3;
  Settings.DirRows = 1;
  MakeFiles(4);
  ScreenOfOpenWindow("", {Key::PgDn, Key::CtrlD, KeyCode('y')});
  const std::string z(12, ' ');  // code 0 after each name, shown as blanks
  EXPECT_EQ(ScreenText(5, 19, 63), "F01" + z + "F02" + z + "F03" + z);
  EXPECT_EQ(CellsIn(5, 17, 63, Settings.DirHi), "F03");
}

bool RemoveF02() {
  std::filesystem::remove("d/F02");
  HeadlessKeys({KeyCode('y'), Key::Enter});
  return true;
}

struct FailedDelete {
  const char* what;
  const char* text;  // the error shown
};

TEST_F(DirectoryTest, AFailedDeleteShowsItsErrorAndTheEntryStays) {
  const std::vector<FailedDelete> cases = {
      {"read-only file", "File access denied"},
      {"vanished", "File not found"},
      {"read-only directory", "File access denied"},
  };
  for (const FailedDelete& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    if (what == "read-only directory" && geteuid() == 0) continue;  // root deletes in any directory
    std::filesystem::remove_all(dir_ / "d");
    std::filesystem::create_directory(dir_ / "d");
    for (const char* name : {"d/F01", "d/F02", "d/F03"}) WriteFile(name, name);
    HeadlessStart();
    CaptureMessages();
    RowsAtDelay.clear();
    std::string picked;
    if (what == "read-only file") {
      chmod("d/F02", 0444);
      picked = Run("d", {Key::Right, Key::CtrlD, KeyCode('y'), Key::Enter});
    } else if (what == "vanished") {
      HeadlessOnDry(RemoveF02);  // gone after the listing, before the answer
      picked = Run("d", {Key::Right, Key::CtrlD});
    } else {
      chmod("d", 0555);
      picked = Run("d", {Key::Right, Key::CtrlD, KeyCode('y'), Key::Enter});
      chmod("d", 0755);
    }
    EXPECT_EQ(picked, "D\\F02");  // still listed and selected
    ASSERT_EQ(RowsAtDelay.size(), 1u);
    EXPECT_EQ(RowsAtDelay[0].substr(0, std::string(c.text).size()), c.text);
    EXPECT_EQ(ScreenText(24, 1, 28), "Press any key to continue...");
    EXPECT_EQ(HeadlessBeeps(), 1);
    EXPECT_EQ(std::filesystem::exists("d/F02"), what != "vanished");
  }
}

// ---------------------------------------------------------------- memory

TEST_F(DirectoryTest, ATableFullOfEntriesListsThoseThatFit) {
  Settings.DirColumns = 5;
  Settings.DirRows = 17;
  MakeFiles(99);
  for (int i = 0; i < 4901; ++i) WriteFile("x" + std::to_string(i), "");  // 5000 files
  const uint32_t freeBefore = HeapFreeBytes();
  // Room for exactly 100 entries beside the 750 bytes kept free.
  LeaveFree(750 + 100 * 25 + 24);
  std::string atAlert = ScreenOfOpenWindow("", {});
  EXPECT_NE(atAlert.find("Memory exhausted - partial directory list!"), std::string::npos);

  // 100 entries: 85 on the first page, 15 (three full rows) on the second.
  HeadlessStart();
  ScreenOfOpenWindow("", {Key::Esc, Key::PgDn});
  EXPECT_NE(ScreenText(7, 64, 66), "   ");
  EXPECT_EQ(ScreenText(8, 4, 78), std::string(75, ' '));
  EXPECT_EQ(ScreenText(22, 33, 46), std::string(14, ' '));
  ReleaseFiller();
  EXPECT_EQ(HeapFreeBytes(), freeBefore);  // the table was given back
}

TEST_F(DirectoryTest, NoRoomForOneEntryShowsTheAlertAndListsNothing) {
  MakeFiles(3);
  LeaveFree(760);
  HeadlessKeys({Key::Enter, Key::Esc});
  EXPECT_EQ(DirectoryWindow(), Esc);
}

// ---------------------------------------------------------------- callers

TEST_F(DirectoryTest, DeletingTheLoadedFileAndItsOverflowFileLeavesTheEditorWorking) {
  UseOverflowStore();
  const std::vector<std::string> text = ::Numbered(800);
  WriteFile("big.txt", Joined(text));
  LeaveRoomFor(200);
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  const std::string overflow = Ed.Active.OverflowName;
  ASSERT_FALSE(overflow.empty());
  for (const std::string& mask : {overflow, std::string("BIG.TXT")}) {
    HeadlessType(mask);
    HeadlessKeys({Key::Enter, Key::CtrlD, KeyCode('y')});  // the only entry: the window closes
    Press({Key::CtrlD});
    EXPECT_FALSE(HostExists(mask)) << mask;
    EXPECT_EQ(SaveDepth(), 0);
  }
  // Paging on past memory still reads the text, and a save writes all of it
  // to the deleted file's place.
  FileState& f = Ed.Active;
  while (f.LastLine->number != f.CurLine->number + 1) LineDown();
  PageForward();
  EXPECT_GT(f.LinesBefore, 0);
  EXPECT_EQ(LineText(FirstLine(f.TopLine)), text[static_cast<size_t>(f.LinesBefore)]);
  HeadlessKeys({Key::Enter});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
  std::ifstream in(dir_ / "big.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Joined(text));
}


TEST_F(DirectoryTest, AnEmptyFileNameOpensTheWindowAndLoadsThePickedFile) {
  std::filesystem::create_directory(dir_ / "docs");
  WriteFile("docs/one.txt", "first\r\n");
  WriteFile("docs/two.txt", "second\r\nline\r\n");
  Ed.UseCommandLineName = false;
  Ed.DirMask = "DOCS\\";
  HeadlessKeys({Key::Enter, Key::Enter, Key::Right, Key::Enter});  // empty name; the proposed mask
  ASSERT_TRUE(EnterFileName());
  EXPECT_EQ(Ed.Active.FileName, "DOCS\\TWO.TXT");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"second", "line"}));
  EXPECT_EQ(SaveDepth(), 0);
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

TEST_F(DirectoryTest, CtrlDRestoresTheScreenAndTheCursor) {
  MakeFiles(2);
  MakeText({"text"});
  Ed.Active.InsertMode = false;
  GotoXY(5, 3);
  FASTDISPLAY(1, 10, 0x17, "under the window");
  HeadlessKeys({Key::Enter, Key::Esc});
  Press({Key::CtrlD});
  EXPECT_EQ(ScreenText(10, 1, 16), "under the window");
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(SaveDepth(), 0);
  EXPECT_EQ(Cursor.endLine - Cursor.startLine, 3);  // the overwrite block, not the hidden cursor
}

}  // namespace
