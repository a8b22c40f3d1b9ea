// Texts of this host through a load, an edit and F3: the line ends a file
// had (LF for a new text and an empty file), its last line with or without
// a line end, blanks kept as typed and tabs only where the file or a paste
// brought them, and the names of the backups.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "common/input_decoder.h"
#include "common/keyboard.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/files/save.h"
#include "editor/files/tests/files_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// What is done to the text between the load and the save.
enum class Edit {
  None,
  TypeAtStart,     // X typed in front of line 1
  EditLastLine,    // ! typed at the end of the last line
  AddLineAtEnd,    // Enter at the end of the last line, then "new"
  Paste,           // the case's paste at the start of line 1
  PasteThenDelete  // the paste, then Del on the blank after its "ab"
};

class HostTextsTest : public FilesTest {
 protected:
  void TearDown() override {
    unsetenv("RIX_NEW_LINE_ENDS");
    FilesTest::TearDown();
  }

  // The terminal's bytes of a paste, through the input decoder and the main loop.
  static void PasteBytes(const std::string& text) {
    const std::string bytes = "\033[200~" + text + "\033[201~";
    InputDecoder d;
    DecodeInputBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
    while (QueuedKeys() > 0) MainLoopStep();
  }

  static void Type(const std::string& s) {
    for (char c : s) PerformCommand(static_cast<uint8_t>(c));
  }

  // The cursor to the end of the text's last line (through the overflow
  // file when the text is larger than memory).
  static void ToEndOfLastLine() {
    for (int i = 0; i < 100000 && (Ed.Active.CurLine != Ed.Active.LastLine || Ed.Active.NextFileLine != 0); ++i)
      PerformCommand(Key::Down);
    PerformCommand(Key::End);
  }

  static void Apply(Edit e, const std::string& paste) {
    switch (e) {
      case Edit::None:
        break;
      case Edit::TypeAtStart:
        Type("X");
        break;
      case Edit::EditLastLine:
        ToEndOfLastLine();
        Type("!");
        break;
      case Edit::AddLineAtEnd:
        ToEndOfLastLine();
        PerformCommand(Key::Enter);
        PerformCommand(Key::Home);
        Type("new");
        break;
      case Edit::Paste:
        PasteBytes(paste);
        break;
      case Edit::PasteThenDelete:
        PasteBytes(paste);
        PerformCommand(Key::Home);
        PerformCommand(Key::Right);
        PerformCommand(Key::Right);
        PerformCommand(Key::Del);
        break;
    }
  }

  // Loads name, saves it with F3 under its own name; the file's bytes after.
  std::string LoadEditSave(const std::string& name, Edit e, const std::string& paste = "") {
    HeadlessStart();
    EXPECT_TRUE(LoadFromCommandLine(name));
    Apply(e, paste);
    HeadlessKeys({Key::Enter});
    EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    const std::string bytes = ReadAll(dir_ / name);
    FreeActiveText();
    return bytes;
  }
};

// Every file, untouched and edited, saved: the bytes exactly. Lines not
// edited keep their bytes; a DOS text (CR LF) is compressed as the Parts say;
// any other text keeps its blanks unless its file held a tab, and a tab that
// came in with it stays a tab while its blanks are untouched.
TEST_F(HostTextsTest, FilesSaveInTheFormTheyHadThroughEachEdit) {
  const std::string x110(110, 'x');
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // nullopt: no such file (a new text)
    Edit edit;
    std::string saved;
    std::string paste = "";
  };
  const std::vector<Case> cases = {
      {"a new file, untouched: an empty file", std::nullopt, Edit::None, ""},
      {"a new file, typed into", std::nullopt, Edit::TypeAtStart, "X\n"},
      {"a new file, two lines", std::nullopt, Edit::AddLineAtEnd, "\nnew\n"},
      {"an empty file, untouched", "", Edit::None, ""},
      {"an empty file, typed into", "", Edit::TypeAtStart, "X\n"},
      {"CR LF, untouched", "one\r\ntwo\r\n", Edit::None, "one\r\ntwo\r\n"},
      {"CR LF, edited", "one\r\ntwo\r\n", Edit::TypeAtStart, "Xone\r\ntwo\r\n"},
      {"CR LF, no final line end: the Part's CR LF", "one\r\ntwo", Edit::TypeAtStart, "Xone\r\ntwo\r\n"},
      {"LF, untouched", "one\ntwo\n", Edit::None, "one\ntwo\n"},
      {"LF, edited", "one\ntwo\n", Edit::TypeAtStart, "Xone\ntwo\n"},
      {"LF, a line added", "one\ntwo\n", Edit::AddLineAtEnd, "one\ntwo\nnew\n"},
      {"no final line end, untouched", "one\ntwo\nno end", Edit::None, "one\ntwo\nno end"},
      {"no final line end, line 1 edited", "one\ntwo\nno end", Edit::TypeAtStart, "Xone\ntwo\nno end"},
      {"no final line end, the last line edited", "one\ntwo\nno end", Edit::EditLastLine, "one\ntwo\nno end!"},
      {"no final line end, a line added after it", "one\ntwo\nno end", Edit::AddLineAtEnd, "one\ntwo\nno end\nnew"},
      {"one line and no line end", "solo", Edit::TypeAtStart, "Xsolo"},
      {"blanks only, untouched", "        x\n   \n", Edit::None, "        x\n   \n"},
      {"blanks only, edited: kept as typed", "        x\n   \n", Edit::TypeAtStart, "X        x\n   \n"},
      {"blanks, the Python case", "def f():\n        return 1\n", Edit::EditLastLine, "def f():\n        return 1!\n"},
      {"blanks only, CR LF: compressed", "        x\r\n   \r\n", Edit::TypeAtStart, "X\t x\r\n   \r\n"},
      {"tabs, untouched", "\tone\n        two\n", Edit::None, "\tone\n        two\n"},
      {"tabs, line 1 edited", "\tone\n        two\n", Edit::TypeAtStart, "X\t one\n        two\n"},
      {"tabs: an edited line is compressed", "\tone\n        two\n", Edit::EditLastLine, "\tone\n\ttwo!\n"},
      // A load expands no tab once the line is 112 long (line length 120):
      // the blanks before column 113 stay blanks, so the line reads back as shown.
      {"tabs: a long edited line keeps the blanks a load would not give back", "\tone\n" + x110 + "  y\n",
       Edit::EditLastLine, "\tone\n" + x110 + "  y!\n"},
      {"a pasted tab in a new text", std::nullopt, Edit::Paste, "line 01\tcol2\n", "line 01\tcol2"},
      {"a pasted tab in a text without tabs", "one\n", Edit::Paste, "a\tbone\n", "a\tb"},
      {"a pasted tab whose blanks were touched", std::nullopt, Edit::PasteThenDelete, "ab     c\n", "ab\tc"},
      {"a pasted tab in a DOS text: compressed as the Part says", "one\r\n", Edit::Paste, "line 01 col2one\r\n",
       "line 01\tcol2"},
  };
  Settings.Compression = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "t.txt");
    if (c.bytes) WriteFile("t.txt", *c.bytes);
    EXPECT_EQ(LoadEditSave("t.txt", c.edit, c.paste), c.saved);
  }
}

// The hello.sh of a new user: a new script saved with LF runs.
TEST_F(HostTextsTest, ANewScriptRuns) {
  HeadlessStart();
  ASSERT_TRUE(LoadFromCommandLine("hello.sh"));
  Type("#!/bin/sh");
  PerformCommand(Key::Enter);
  Type("echo hi");
  HeadlessKeys({Key::Enter});
  ASSERT_EQ(SaveCommand(), SaveOutcome::Saved);
  EXPECT_EQ(ReadAll(dir_ / "hello.sh"), "#!/bin/sh\necho hi\n");
  ASSERT_EQ(chmod((dir_ / "hello.sh").c_str(), 0755), 0);
  FILE* out = popen((dir_ / "hello.sh").c_str(), "r");
  ASSERT_NE(out, nullptr);
  char buf[16] = {};
  const size_t n = fread(buf, 1, sizeof buf - 1, out);
  EXPECT_EQ(pclose(out), 0);
  EXPECT_EQ(std::string(buf, n), "hi\n");
}

// RIX_NEW_LINE_ENDS=crlf gives new texts (and empty files) CR LF, and with it
// the DOS rules: the one empty line is a CR LF, the backup is NAME.BCK.
TEST_F(HostTextsTest, NewTextsTakeCrLfWhenTheEnvironmentAsks) {
  const struct {
    const char* value;
    std::string typed, untouched;
  } cases[] = {
      {"crlf", "X\r\n", "\r\n"},
      {"CRLF", "X\r\n", "\r\n"},
      {"lf", "X\n", ""},
      {"", "X\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("RIX_NEW_LINE_ENDS", c.value, 1);
    fs::remove(dir_ / "n.txt");
    EXPECT_EQ(LoadEditSave("n.txt", Edit::None), c.untouched);
    fs::remove(dir_ / "n.txt");
    EXPECT_EQ(LoadEditSave("n.txt", Edit::TypeAtStart), c.typed);
    fs::remove(dir_ / "e.txt");
    WriteFile("e.txt", "");
    EXPECT_EQ(LoadEditSave("e.txt", Edit::TypeAtStart), c.typed) << "an empty file";
  }
  // An existing file keeps its own form whatever the environment says.
  setenv("RIX_NEW_LINE_ENDS", "crlf", 1);
  WriteFile("lf.txt", "one\n");
  EXPECT_EQ(LoadEditSave("lf.txt", Edit::TypeAtStart), "Xone\n");
}

// A text larger than memory keeps a last line without a line end, edited in
// memory or not, and with a line added after it.
TEST_F(HostTextsTest, ALastLineWithoutALineEndStaysSoInATextLargerThanMemory) {
  UseOverflowStore();
  std::string bytes;
  for (int i = 1; i <= 600; ++i) bytes += "line " + std::to_string(i) + "\n";
  bytes += "no end";
  WriteFile("big.txt", bytes);
  LeaveRoomFor(150);
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  ASSERT_GT(Ed.Active.NextFileLine, 0) << "the end of the text must be in the overflow file";
  Type("X");
  HeadlessKeys({Key::Enter});
  ASSERT_EQ(SaveCommand(), SaveOutcome::Saved);
  EXPECT_EQ(ReadAll(dir_ / "big.txt"), "X" + bytes);

  // The last line brought into memory, edited, and a line added after it.
  ToEndOfLastLine();
  Type("!");
  PerformCommand(Key::Enter);
  Type("new");
  HeadlessKeys({Key::Enter});
  ASSERT_EQ(SaveCommand(), SaveOutcome::Saved);
  EXPECT_EQ(ReadAll(dir_ / "big.txt"), "X" + bytes + "!\nnew");
}

// A load expands no tab in a line of 72 (line length 80): a long edited line
// goes through the overflow file and back as it is shown, the tab it came
// with kept, its other blanks as blanks; and saves so.
TEST_F(HostTextsTest, ALongEditedLineComesBackFromTheOverflowFileAsShown) {
  UseOverflowStore();
  std::string bytes;
  for (int i = 1; i <= 600; ++i) bytes += std::to_string(i) + "\tline\n";
  WriteFile("big.txt", bytes);
  LeaveRoomFor(150);
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  ASSERT_GT(Ed.Active.NextFileLine, 0) << "the end of the text must be in the overflow file";
  // "1       line" and 58 x: 70 columns, two blanks, y in column 73.
  PerformCommand(Key::End);
  Type(std::string(58, 'x') + "  y");
  const std::string shown = LineText(Ed.Active.CurLine);
  ASSERT_EQ(shown.size(), 73u);
  ToEndOfLastLine();
  ASSERT_GT(Ed.Active.LinesBefore, 0) << "line 1 must have gone to the overflow file";
  for (int i = 0; i < 100000 && (Ed.Active.LinesBefore > 0 || Ed.Active.CurLine->prev); ++i) PerformCommand(Key::Up);
  EXPECT_EQ(LineText(Ed.Active.CurLine), shown);
  HeadlessKeys({Key::Enter});
  ASSERT_EQ(SaveCommand(), SaveOutcome::Saved);
  const std::string saved = ReadAll(dir_ / "big.txt");
  EXPECT_EQ(saved.substr(0, saved.find('\n') + 1), "1\tline" + std::string(58, 'x') + "  y\n");
}

// foo.c and foo.h in one directory keep backups of their own; a DOS text
// keeps the NAME.BCK of the Part; the backup of a text with a name in mixed
// case keeps that spelling.
TEST_F(HostTextsTest, BackupsOfTextsThatDifferAfterTheirFirstDotNeverCollide) {
  WriteFile("foo.c", "int c;\n");
  WriteFile("foo.h", "int h;\n");
  WriteFile("README", "read me\n");
  WriteFile("NOTES.DOC", "notes\r\n");
  EXPECT_EQ(LoadEditSave("foo.c", Edit::TypeAtStart), "Xint c;\n");
  EXPECT_EQ(LoadEditSave("foo.h", Edit::TypeAtStart), "Xint h;\n");
  EXPECT_EQ(LoadEditSave("README", Edit::TypeAtStart), "Xread me\n");
  EXPECT_EQ(LoadEditSave("NOTES.DOC", Edit::TypeAtStart), "Xnotes\r\n");
  EXPECT_EQ(ReadAll(dir_ / "foo.c.bck"), "int c;\n");
  EXPECT_EQ(ReadAll(dir_ / "foo.h.bck"), "int h;\n");
  EXPECT_EQ(ReadAll(dir_ / "README.bck"), "read me\n");
  EXPECT_EQ(ReadAll(dir_ / "notes.bck"), "notes\r\n");
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"foo.c", "foo.c.bck", "foo.h", "foo.h.bck", "README", "README.bck",
                                                  "NOTES.DOC", "notes.bck"}));
}

}  // namespace
