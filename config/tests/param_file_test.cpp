/*
 * Tests the parameter file reader at three levels: the conversion of a single field, the handling
 * of lines already in memory, and whole files read from disk. Each fixture test starts from the
 * built-in block and works in a fresh temporary directory, because the reader looks for "RIX.PRM"
 * in the current one. Invalid entries are collected in Warned, so a test can check both which
 * parameters were refused and that the old values survived. The expected built-in values, such as
 * 999 for parameter 4, come from ResetConfigBlock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/param_file.h"
#include "config/settings.h"

namespace {

// The warning callback is a plain function pointer and cannot carry state, so the numbers are
// collected in this namespace-level vector; SetUp empties it for each fixture test.
std::vector<int> Warned;
void RecordWarning(int n) { Warned.push_back(n); }

struct FieldCase {
  const char* line;
  bool valid;
  // Compared only when valid is true; the 0 in the refused cases has no meaning.
  int16_t value;
};
// Only the first three characters count, and the number must reach the end of that field: " 50" is
// taken and "5  " is refused. A shorter line ends its field early, which is why "1" passes without
// padding.
const FieldCase kFields[] = {
    {"  5", true, 5},
    {" 50", true, 50},
    {"999", true, 999},
    {"999 message delay", true, 999},  // from column 4 on a comment
    {"001", true, 1},
    {"1", true, 1},  // a line of one character
    {" 1", true, 1},
    {" -1", true, -1},
    {"-99", true, -99},
    {" +7", true, 7},
    {"+7 ", false, 0},
    {"$FF", true, 255},
    {"$1f", true, 31},
    {" $A", true, 10},
    {"  0", true, 0},
    {"5  ", false, 0},  // a blank after the number
    {"-1 ", false, 0},
    {"99 ", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {"  -", false, 0},
    {" $ ", false, 0},
    {"  $", false, 0},
    {"1A ", false, 0},
    {"$FG", false, 0},
    {"\t 5", false, 0},
    {"x", false, 0},
    {"1-2", false, 0},
};

TEST(ParseParamField, Cases) {
  for (const FieldCase& c : kFields) {
    int16_t v = 1234;
    bool ok = ParseParamField(c.line, v);
    EXPECT_EQ(ok, c.valid) << "\"" << c.line << "\"";
    if (c.valid) {
      EXPECT_EQ(v, c.value) << "\"" << c.line << "\"";
    }
  }
  int16_t v = 0;
  // The explicit length 3 keeps the leading zero byte, at which a plain C string would end. The
  // literal is split because "\012" would be read as one octal escape.
  ASSERT_FALSE(ParseParamField(std::string("\0" "12", 3), v));  // a binary byte in the field
  // The substr removes the zero byte again, so the parser sees a line of just two characters.
  ASSERT_TRUE(ParseParamField(std::string("12\0", 3).substr(0, 2), v));
  EXPECT_EQ(v, 12);
}

// Typed numbers of up to five characters: the same rules, and a decimal
// value must fit a signed word.
TEST(ParseIntegerText, FiveCharacterNumbers) {
  // $FFFF is taken as the word it spells and reads back as -1, whereas decimal 32768 is one above
  // the signed limit and is refused.
  const FieldCase cases[] = {
      {"32767", true, 32767}, {"32768", false, 0}, {"99999", false, 0}, {"-3276", true, -3276},
      {"$7FFF", true, 32767}, {"$FFFF", true, -1}, {"  12", true, 12},  {"12 ", false, 0},
      {"12ab", false, 0},     {"", false, 0},      {"00181", true, 181},
  };
  for (const FieldCase& c : cases) {
    int16_t v = 1234;
    EXPECT_EQ(ParseIntegerText(c.line, v), c.valid) << "\"" << c.line << "\"";
    if (c.valid) {
      EXPECT_EQ(v, c.value) << "\"" << c.line << "\"";
    }
  }
}

// Lines of a parameter file: ten macros, then parameters 1..n.
std::vector<std::string> Lines(std::vector<std::string> macros, std::vector<std::string> params) {
  macros.resize(10, "");
  macros.insert(macros.end(), params.begin(), params.end());
  return macros;
}

class ParamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConfigBlock();
    // Brings Settings in line with the reset block, so values left by an earlier test cannot
    // satisfy a check.
    ApplyParameters();
    Warned.clear();
    old = std::filesystem::current_path();
    // mkdtemp writes the generated name over the X characters, so the template has to be a
    // writable array.
    char tmpl[] = "/tmp/rix_prm_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    // Leaves the temporary directory before removing it; otherwise the process would be left with
    // a current directory that no longer exists.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    ResetConfigBlock();
  }
  void WriteFile(const std::string& bytes, const std::string& name = "RIX.PRM") {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the reader opens it.
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  void WriteLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    WriteFile(s);
  }
  std::filesystem::path old, dir;
};

TEST_F(ParamFileTest, TenLinesChangeOnlyTheMacros) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back("copy " + std::to_string(i));
  TakeParameterLines(lines, 120, RecordWarning);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Macro(i), "copy " + std::to_string(i));
  EXPECT_TRUE(Warned.empty());
  // The lines ended before the first parameter, so the built-in values stay.
  EXPECT_EQ(ParamWord(4), 999);
  EXPECT_EQ(ParamWord(1), 3);
}

TEST_F(ParamFileTest, MacroLinesAreExpandedThenCut) {
  std::string seventy;
  for (int i = 0; i < 70; ++i) seventy += static_cast<char>('A' + i % 26);
  // Tab stops are eight columns apart: "\tdir" gets eight blanks, while "a\tb" gets seven, which
  // puts b in column 9.
  TakeParameterLines({seventy, "\tdir", "", "a\tb"}, 120, RecordWarning);
  EXPECT_EQ(Macro(1), seventy.substr(0, 64));
  EXPECT_EQ(Macro(2), "        dir");
  EXPECT_EQ(Macro(3), "");
  EXPECT_EQ(Macro(4), "a       b");
  EXPECT_EQ(Macro(5), "F5");  // the file ended: kept
  // A tab near the end of a 64-character cut is still expanded first.
  TakeParameterLines({std::string(60, 'x') + "\tyz"}, 120, RecordWarning);
  // The 60 characters and the tab reach column 64 exactly, so the cut keeps four blanks and drops
  // "yz". Cutting before expanding would have given a different text.
  EXPECT_EQ(Macro(1), std::string(60, 'x') + "    ");
  // Expansion follows the line length: a line too long for it keeps its tab.
  const std::string longLine = "\t" + std::string(75, 'q');
  // Expanded, the line would have 8 + 75 = 83 characters, more than 80, so the tab stays. With 120
  // it fits, and 8 blanks and 56 letters fill the 64 characters of the macro.
  TakeParameterLines({longLine}, 80, RecordWarning);
  EXPECT_EQ(Macro(1), longLine.substr(0, 64));
  TakeParameterLines({longLine}, 120, RecordWarning);
  EXPECT_EQ(Macro(1), std::string(8, ' ') + std::string(56, 'q'));
}

TEST_F(ParamFileTest, ParameterLinesWarnAndKeepOrTakeTheValue) {
  // Index i stands for parameter i + 1, and every line not replaced below is a valid 0.
  std::vector<std::string> p(51, "  0");
  p[0] = "  5 columns";
  p[2] = "  2";
  p[3] = "99 ";       // invalid: warns, keeps 999
  p[6] = " 42";
  p[13] = "";         // invalid: empty
  p[22] = "$4E";
  p[49] = "5  ";      // parameter 50 invalid
  p[50] = " -1";      // parameter 51
  std::vector<std::string> lines = Lines({}, p);
  lines.push_back(" 99");  // the 62nd line: parameter 52 is not the editor's
  lines.push_back("zzz");
  TakeParameterLines(lines, 120, RecordWarning);
  EXPECT_EQ(Warned, (std::vector<int>{4, 14, 50}));
  EXPECT_EQ(ParamWord(1), 5);
  // The reader stores 2 as it is; that only 1 switches a flag on is decided later, in
  // ApplyParameters.
  EXPECT_EQ(ParamWord(3), 2);
  EXPECT_EQ(ParamWord(4), 999);
  EXPECT_EQ(ParamWord(7), 42);
  EXPECT_EQ(ParamWord(14), 1);
  EXPECT_EQ(ParamWord(23), 0x4E);
  EXPECT_EQ(ParamWord(50), 0x31);
  EXPECT_EQ(ParamWord(51), -1);
  EXPECT_EQ(ParamWord(52), 24);
  EXPECT_EQ(Macro(1), "");
}

TEST_F(ParamFileTest, MissingFileKeepsEverythingAndStillApplies) {
  SetParamWord(4, 10);  // working values are refreshed even without a file
  ReadParameterFile(120, RecordWarning);
  EXPECT_TRUE(Warned.empty());
  // SetUp left 1998 here, so 2 * 10 = 20 shows that ApplyParameters ran although there was no
  // file.
  EXPECT_EQ(Settings.MessageDelay, 20);
  EXPECT_EQ(Macro(1), "F1");
}

TEST_F(ParamFileTest, ReadsTheFileAndAppliesIt) {
  std::vector<std::string> p(51, "  0");
  p[2] = "001";
  p[3] = "999 message time";
  p[13] = "  1";
  p[14] = "  0";
  WriteLines(Lines({"\techo hi", std::string(70, 'm')}, p));
  ReadParameterFile(120, RecordWarning);
  EXPECT_TRUE(Warned.empty());
  EXPECT_EQ(Macro(1), "        echo hi");
  EXPECT_EQ(Macro(2), std::string(64, 'm'));
  EXPECT_EQ(Macro(3), "");
  EXPECT_TRUE(Settings.ExplodeFrames);
  EXPECT_EQ(Settings.MessageDelay, 1998);
  EXPECT_TRUE(Settings.UseOverflow);
  // Overflow files are on, but parameter 15 is 0, and both are needed.
  EXPECT_FALSE(Settings.FileLineNumbers);
  // Parameter 23 is one of the zero lines, which replaces the built-in 0x1F.
  EXPECT_EQ(Settings.TextColor, 0);
}

TEST_F(ParamFileTest, ShortFileWithLastLineUnended) {
  // The last line has no line end and must still count as parameter 2; parameter 3 has no line and
  // keeps its built-in 1.
  WriteFile("m1\r\nm2\r\nm3\r\nm4\r\nm5\r\nm6\r\nm7\r\nm8\r\nm9\r\nm10\r\n  1\r\n  4");
  ReadParameterFile(120, RecordWarning);
  EXPECT_TRUE(Warned.empty());
  EXPECT_EQ(Macro(10), "m10");
  EXPECT_EQ(ParamWord(1), 1);
  EXPECT_EQ(ParamWord(2), 4);
  EXPECT_EQ(ParamWord(3), 1);
  EXPECT_EQ(Settings.DirRows, 4);
}

TEST_F(ParamFileTest, GarbageGivesOnlyWarnings) {
  // Binary bytes, an over-long line, short lines, a Ctrl-Z that ends the file.
  std::string bytes;
  for (int i = 0; i < 10; ++i) bytes += std::string(300, static_cast<char>(0x80 + i)) + "\r\n";
  // The explicit length is needed because the line starts with a zero byte.
  bytes += std::string("\0\x01\x02 garbage", 12) + "\r\n";  // parameter 1
  bytes += "\xFF\r\n";                                     // 2
  bytes += "\r\r\n";                                       // 3: a lone CR is a character
  bytes += std::string(400, '7') + "\r\n";                 // 4: 777
  bytes += "  9\x1Aignored\r\n";                           // 5, then the end
  bytes += "  1\r\n";
  WriteFile(bytes);
  ReadParameterFile(120, RecordWarning);
  // The first three parameter lines hold no number. The 400 sevens are no error, since only the
  // first three characters are converted.
  EXPECT_EQ(Warned, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Macro(1), std::string(64, '\x80'));
  EXPECT_EQ(ParamWord(4), 777);
  EXPECT_EQ(ParamWord(5), 9);
  EXPECT_EQ(ParamWord(6), 5);  // after the Ctrl-Z: kept
}

TEST_F(ParamFileTest, LinesEndedByLfAloneAreLinesToo) {
  std::vector<std::string> p(51, "  8");
  p[5] = " 12";  // parameter 6
  std::string s;
  for (const std::string& l : Lines({"first macro"}, p)) s += l + "\n";
  WriteFile(s);
  ReadParameterFile(120, RecordWarning);
  EXPECT_TRUE(Warned.empty());
  EXPECT_EQ(Macro(1), "first macro");
  EXPECT_EQ(ParamWord(6), 12);
  EXPECT_EQ(ParamWord(51), 8);
}

TEST_F(ParamFileTest, SixtyTwoAndMoreLinesStopAtParameter51) {
  std::vector<std::string> p(51, "  8");
  std::vector<std::string> lines = Lines({"a"}, p);
  for (int i = 0; i < 40; ++i) lines.push_back("bad");
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  WriteFile(s);
  ReadParameterFile(120, RecordWarning);
  EXPECT_TRUE(Warned.empty());
  EXPECT_EQ(ParamWord(51), 8);
  EXPECT_EQ(ParamWord(52), 24);
}

TEST_F(ParamFileTest, UnreadableFileIsSilent) {
  std::filesystem::create_directory(dir / "RIX.PRM");  // a directory, not a file
  ReadParameterFile(120, RecordWarning);
  EXPECT_TRUE(Warned.empty());
  EXPECT_EQ(ParamWord(4), 999);
  // 2 * 999, the built-in delay in its working form.
  EXPECT_EQ(Settings.MessageDelay, 1998);
}

// A RIX.PRM that is a FIFO (no writer: an open that waits would hang the
// start) or a device (endless) is skipped like a missing one.
TEST_F(ParamFileTest, APipeOrADeviceIsSkipped) {
  ASSERT_EQ(mkfifo((dir / "RIX.PRM").c_str(), 0600), 0);
  ReadParameterFile(120, RecordWarning);
  EXPECT_TRUE(Warned.empty());
  EXPECT_EQ(Macro(1), "F1");
  // The FIFO has to go first, because create_symlink fails when the name already exists.
  std::filesystem::remove(dir / "RIX.PRM");
  // In TearDown remove_all deletes the link itself and does not follow it to the device.
  std::filesystem::create_symlink("/dev/zero", dir / "RIX.PRM");
  ReadParameterFile(120, RecordWarning);
  EXPECT_TRUE(Warned.empty());
  EXPECT_EQ(Macro(1), "F1");
}

}  // namespace
