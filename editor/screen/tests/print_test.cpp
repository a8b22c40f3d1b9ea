// Printing into a file, a command and the host's print spooler: the exact
// bytes of the listing, the page-length question, and printer failures.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/testing/headless.h"
#include "common/tests/other_user.h"
#include "common/keyboard.h"
#include "config/settings.h"
#include "editor/screen/print.h"
#include "editor/screen/tests/screen_fixture.h"

namespace {

// An environment variable set for one test and put back afterwards.
class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  void Set(const std::string& v) { setenv(name_, v.c_str(), 1); }
  void Unset() { unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class PrintTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(EnterTempDir());
    printer.Set((dir_ / "listing").string());
  }
  void TearDown() override {
    ScreenTest::TearDown();
    LeaveTempDir();
  }

  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Prints the whole text, answering the page-length question with answer
  // (then Enter) and closing any warning box with Esc.
  void PrintAll(const std::string& answer, std::initializer_list<KeyCode> after = {}) {
    HeadlessType(answer);
    HeadlessKeys({Key::Enter});
    HeadlessKeys(after);
    PrintLines(Ed.Active.FileName, Ed.Active.TopLine, Ed.Active.LastLine);
  }

  static std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }
  // The heading for TEST.TXT: " List of file:  TEST.TXT" is 24 characters,
  // centred after (80 - 24) div 2 = 28 blanks, between two empty lines.
  static std::string Heading() { return "\r\n" + std::string(28, ' ') + " List of file:  TEST.TXT\r\n\r\n"; }
  static std::string PageLine(const char* number) { return "\r\n" + std::string(34, ' ') + "Page " + number + "\r\n\r\n"; }

  // Row 24 as it stood at the first wait for a key that showed text.
  std::string AlertWaitText() {
    for (const auto& shot : Spy.atKeyWait)
      if (TextIn(shot, 6, 31, 51) == "[   W A R N I N G   ]") return TextIn(shot, 8, 19, 65);
    return "";
  }

  EnvVar printer{"RIX_PRINTER"};
  EnvVar path{"PATH"};
};

TEST_F(PrintTest, PagesCarryHeadingPageLinesAndFormFeeds) {
  MakeText(Numbered(120));
  PrintAll("55");
  EXPECT_EQ(Read("listing"), Heading() + Lines(1, 55) + "\f\r\n" + PageLine("  2") + Lines(56, 110) + "\f\r\n" +
                                 PageLine("  3") + Lines(111, 120) + "\f\r\n");
  EXPECT_EQ(ScreenText(24, 1, 12), "TEST.TXT    ");  // the standing text is back
  EXPECT_EQ(HeadlessBeeps(), 1);

  // A text that fills its pages exactly ends with the last page's form feed;
  // a second print is appended to the file.
  const std::string first = Read("listing");
  FreeActiveText();
  MakeText(Numbered(4));
  PrintAll("2");
  EXPECT_EQ(Read("listing"), first + Heading() + Lines(1, 2) + "\f\r\n" + PageLine("  2") + Lines(3, 4) + "\f\r\n");
}

TEST_F(PrintTest, APageLengthOfZeroPrintsNothingButEndsAsAPrintDoes) {
  MakeText(Numbered(3));
  GotoXY(7, 4);
  UseSpy();
  PrintAll("0");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "listing"));
  EXPECT_EQ(ScreenText(24, 1, 12), "TEST.TXT    ");
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(PrintTest, EnterAloneTakesTheParameterShownInThePrompt) {
  Settings.PrinterLines = 2;
  MakeText(Numbered(3));
  UseSpy();
  PrintAll("");
  ASSERT_FALSE(Spy.atKeyWait.empty());
  EXPECT_EQ(TextIn(Spy.atKeyWait[0], 24, 1, 24), "Lines per page (CR=2):  ");
  EXPECT_EQ(AttrIn(Spy.atKeyWait[0], 1, 24), Settings.ControlColor);
  EXPECT_EQ(Read("listing"), Heading() + Lines(1, 2) + "\f\r\n" + PageLine("  2") + Lines(3, 3) + "\f\r\n");
}

struct Refused {
  const char* what;
  std::vector<KeyCode> keys;  // the answer, Enter included
};

TEST_F(PrintTest, AnswersThatAreNoCountAreRefusedAndAskedAgain) {
  const std::vector<Refused> cases = {
      {"letters", {'1', '2', 'a', Key::Enter}},
      {"a sign", {'-', '1', Key::Enter}},
      {"a plus", {'+', '1', Key::Enter}},
      {"above 32767", {'3', '2', '7', '6', '8', Key::Enter}},
      {"a blank", {' ', '5', Key::Enter}},
      {"Esc", {Key::Esc}},
      {"F10", {Key::F10}},
  };
  MakeText(Numbered(2));
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_ / "listing");
    HeadlessStart();
    Spy = WaitSpy{};
    UseSpy();
    for (KeyCode k : c.keys) HeadlessKeys({k});
    PrintAll("32767");
    ASSERT_EQ(Spy.atDelay.size(), 1u);
    EXPECT_EQ(TextIn(Spy.atDelay[0], 24, 1, 35), "Invalid count - retry or 0 to exit.");
    EXPECT_EQ(AttrIn(Spy.atDelay[0], 1, 24), Settings.AlarmHi);
    EXPECT_EQ(HeadlessBeeps(), 2);  // the refusal, then the end of the print
    EXPECT_EQ(Read("listing"), Heading() + Lines(1, 2) + "\f\r\n");
  }
}

TEST_F(PrintTest, ABlockOfOneLineFromTheBlockMenu) {
  MakeText(Numbered(5));
  Mark(3, 0, 3, 2);
  HeadlessKeys({KeyCode('p'), Key::Enter});
  Press({Key::F9});
  EXPECT_EQ(Read("listing"), Heading() + "line 3\r\n\f\r\n");
  HeadlessKeys({Key::Enter});
  Press({Key::CtrlP});
  EXPECT_EQ(Read("listing"), Heading() + "line 3\r\n\f\r\n" + Heading() + Lines(1, 5) + "\f\r\n");
}

TEST_F(PrintTest, ALongFileNameMakesAHeadingOfEightyCharactersAfterOneBlank) {
  const std::string name = "C:\\" + std::string(56, 'D') + "\\A.TX";  // 64 characters
  ASSERT_EQ(name.size(), 64u);
  MakeText({"x"}, name);
  PrintAll("");
  EXPECT_EQ(Read("listing"), "\r\n  List of file:  " + name + "\r\n\r\nx\r\n\f\r\n");
}

TEST_F(PrintTest, AUtf8FileNameIsCentredByItsCharacters) {
  // " List of file:  ÉTÉ.TXT" is 23 characters (25 bytes): (80 - 23) div 2 = 28 blanks.
  MakeText({"x"}, "ÉTÉ.TXT");
  PrintAll("");
  EXPECT_EQ(Read("listing"), "\r\n" + std::string(28, ' ') + " List of file:  ÉTÉ.TXT\r\n\r\nx\r\n\f\r\n");
}

struct Failure {
  const char* printer;  // RIX_PRINTER
  const char* alert;
};

TEST_F(PrintTest, APrinterFailureStopsThePrintWithItsErrorNumber) {
  const std::vector<Failure> cases = {
      {"|exit 3", "Error 160 writing to print - terminating!"},
      {"|no-such-print-command-here", "Error 160 writing to print - terminating!"},
      {"|head -c 5 >/dev/null", "Error 160 writing to print - terminating!"},
      {"/dev/full", "Error 101 writing to print - terminating!"},
      {"missing/listing", "Error 3 writing to print - terminating!"},
      {"fifo", "Error 152 writing to print - terminating!"},  // nobody reads it: not ready
  };
  std::vector<std::string> text(1000, std::string(100, 'x'));  // more than a pipe holds
  MakeText(text);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.printer);
    HeadlessStart();
    Spy = WaitSpy{};
    UseSpy();
    printer.Set(c.printer);
    PrintAll("55", {Key::Esc});
    EXPECT_EQ(AlertWaitText().find(c.alert) != std::string::npos, true) << AlertWaitText();
    // The alert stood over "Printing..."; afterwards the standing text is back.
    EXPECT_EQ(TextIn(Spy.atKeyWait.back(), 24, 1, 11), "Printing...");
    EXPECT_EQ(ScreenText(24, 1, 12), "TEST.TXT    ");
    EXPECT_EQ(HeadlessBeeps(), 1);  // the alert's; the print's own beep is not sounded
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
}

TEST_F(PrintTest, AListingFileInAReadOnlyDirectoryIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes in any directory";
  std::filesystem::create_directory(dir_ / "ro");
  chmod((dir_ / "ro").c_str(), 0555);
  printer.Set((dir_ / "ro" / "listing").string());
  MakeText({"x"});
  UseSpy();
  PrintAll("", {Key::Esc});
  EXPECT_NE(AlertWaitText().find("Error 5 writing to print - terminating!"), std::string::npos);
  chmod((dir_ / "ro").c_str(), 0755);
}

TEST_F(PrintTest, ANameInRixPrinterIsTheUsersChoiceEvenThroughALink) {
  std::ofstream(dir_ / "real-listing") << "before\n";
  ASSERT_EQ(symlink("real-listing", (dir_ / "chosen").c_str()), 0);
  printer.Set((dir_ / "chosen").string());
  MakeText({"x"});
  PrintAll("");
  EXPECT_EQ(Read("real-listing"), "before\n" + Heading() + "x\r\n\f\r\n");
}

TEST_F(PrintTest, ACommandGetsTheListingOnItsInput) {
  printer.Set("|cat > piped.prn");
  MakeText(Numbered(3));
  PrintAll("");
  EXPECT_EQ(Read("piped.prn"), Heading() + Lines(1, 3) + "\f\r\n");
  EXPECT_EQ(HeadlessBeeps(), 1);
}

struct Spooler {
  std::vector<const char*> onPath;  // programs in the directory PATH names
  const char* receives;             // the file that gets the listing
};

TEST_F(PrintTest, WithoutRixPrinterLpThenLprThenTheFileLpt1Prn) {
  const std::vector<Spooler> cases = {
      {{"lp", "lpr"}, "lp.out"},
      {{"lpr"}, "lpr.out"},
      {{}, "lpt1.prn"},
  };
  printer.Unset();
  MakeText(Numbered(2));
  for (const Spooler& c : cases) {
    SCOPED_TRACE(c.receives);
    const std::filesystem::path bin = dir_ / ("bin-" + std::string(c.receives));
    std::filesystem::create_directory(bin);
    for (const char* program : c.onPath) {
      std::ofstream(bin / program) << "#!/bin/sh\nexec /bin/cat > " << program << ".out\n";
      chmod((bin / program).c_str(), 0755);
    }
    path.Set(bin.string());
    HeadlessStart();
    CaptureMessages();
    RowsAtDelay.clear();
    PrintAll("");
    EXPECT_EQ(Read(c.receives), Heading() + Lines(1, 2) + "\f\r\n");
    if (std::string(c.receives) == "lpt1.prn") {
      ASSERT_EQ(RowsAtDelay.size(), 1u);
      EXPECT_EQ(RowsAtDelay[0].substr(0, 30), "Printed to the file lpt1.prn  ");
      EXPECT_EQ(ScreenText(24, 1, 12), "TEST.TXT    ");
    } else {
      EXPECT_TRUE(RowsAtDelay.empty());
    }
  }
}

// Where nothing names a printer, lpt1.prn in the current directory takes
// the listing. Another user may have put something there first.
class Lpt1Test : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    printer.Unset();
    std::filesystem::create_directory(dir_ / "no-spooler");
    path.Set((dir_ / "no-spooler").string());
  }
  // Prints one line; true when the print was refused with error 5.
  bool PrintIsRefused() {
    HeadlessStart();
    Spy = WaitSpy{};
    UseSpy();
    MakeText({"secret"});
    PrintAll("", {Key::Esc});
    return AlertWaitText().find("Error 5 writing to print - terminating!") != std::string::npos;
  }
};

TEST_F(Lpt1Test, ANewListingFileIsTheUsersAlone) {
  umask(022);
  MakeText({"x"});
  PrintAll("");
  EXPECT_EQ(Read("lpt1.prn"), Heading() + "x\r\n\f\r\n");
  struct stat st;
  ASSERT_EQ(lstat("lpt1.prn", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

struct Planted {
  const char* what;
  void (*plant)();  // puts something at lpt1.prn
};

TEST_F(Lpt1Test, WhatIsNoRegularFileOfTheUsersOwnIsRefused) {
  const std::vector<Planted> cases = {
      {"a link to another file", [] { symlink("precious", "lpt1.prn"); }},
      {"a link to no file", [] { symlink("created-through-the-link", "lpt1.prn"); }},
      {"a directory", [] { mkdir("lpt1.prn", 0755); }},
      {"a pipe that someone reads", [] { mkfifo("lpt1.prn", 0666); }},
      {"a second name of another file", [] { link("precious", "lpt1.prn"); }},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("precious") << "keep me\n";
    c.plant();
    // A reader on the pipe, so that only the file's kind can refuse it.
    const int reader = open("lpt1.prn", O_RDONLY | O_NONBLOCK);
    EXPECT_TRUE(PrintIsRefused()) << AlertWaitText();
    if (reader >= 0) close(reader);
    EXPECT_EQ(Read("precious"), "keep me\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "created-through-the-link"));
    std::error_code ec;
    std::filesystem::remove_all(dir_ / "lpt1.prn", ec);
    std::filesystem::remove(dir_ / "precious", ec);
    std::filesystem::remove(dir_ / "created-through-the-link", ec);
  }
}

// The same as another user would do it: in a shared sticky directory, the
// planting user's link to the user's file, or a file of the planter's own
// that everybody may write.
TEST_F(Lpt1Test, AnotherUsersLinkOrFileIsRefused) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "only root can run a part of a test as another user";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir("home", 0755), 0);
  ASSERT_TRUE(GiveTo("home", VictimUser));
  struct Case {
    const char* what;
    bool link;
  } cases[] = {{"a link to the user's file", true}, {"the planter's file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    std::filesystem::remove_all(dir_ / "shared", ec);
    std::ofstream("home/precious") << "keep me\n";
    ASSERT_TRUE(GiveTo("home/precious", VictimUser));
    ASSERT_TRUE(MakeSharedDir("shared"));
    if (c.link) {
      ASSERT_EQ(symlink((dir_ / "home/precious").c_str(), "shared/lpt1.prn"), 0);
    } else {
      std::ofstream("shared/lpt1.prn") << "the planter's\n";
      ASSERT_EQ(chmod("shared/lpt1.prn", 0666), 0);
    }
    ASSERT_TRUE(GiveTo("shared/lpt1.prn", PlantingUser));
    const int refused = RunAsUser(VictimUser, [&] {
      if (chdir("shared") != 0) return 2;
      return PrintIsRefused() ? 0 : 1;
    });
    EXPECT_EQ(refused, 0) << "1: the print was not refused, 2: no way into the directory";
    EXPECT_EQ(Read("home/precious"), "keep me\n");
    if (!c.link) {
      EXPECT_EQ(Read("shared/lpt1.prn"), "the planter's\n");
    }
  }
}

}  // namespace

// The lines of a UTF-8 text print as its characters in UTF-8; the same
// bytes without the table print as they are.
TEST_F(PrintTest, AUtf8TextPrintsItsCharacters) {
  CharTable chars;
  const int e = AddToTable(chars, U'é'), euro = AddToTable(chars, U'€');
  MakeText({std::string("caf") + char(e) + " 5" + char(euro)});
  HeadlessType("5");
  HeadlessKeys({Key::Enter});
  PrintLines(Ed.Active.FileName, Ed.Active.TopLine, Ed.Active.LastLine, &chars);
  EXPECT_EQ(Read("listing"), Heading() + "café 5€\r\n\f\r\n");
}
