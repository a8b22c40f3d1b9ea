// F10: the command prompt, the macro keys, what each command starts, the
// pause and the alerts, with the child programs stood in for; and real
// children for the error numbers of starting one.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "editor/core/paint.h"
#include "editor/shell/tests/shell_fixture.h"

namespace {
struct StartCase {
  const char* name;
  std::string typed;
  std::vector<std::string> args;  // what the child is given, args[0] first
  std::string pathEnd;            // the end of the host path started
};

TEST_F(ShellTest, EachKindOfCommandStartsWhatItNames) {
  EnterTempDir();
  std::ofstream("tool").put('x');
  setenv("COMSPEC", "/bin/sh", 1);
  const StartCase cases[] = {
      {"empty: the shell", "", {"/bin/sh"}, "/bin/sh"},
      {"percent: one command of the interpreter", "%DIR", {"/bin/sh", "-c", "DIR"}, "/bin/sh"},
      {"percent keeps the blanks", "%echo a  b", {"/bin/sh", "-c", "echo a  b"}, "/bin/sh"},
      {"a program alone", "TOOL", {"TOOL"}, "tool"},
      {"a program's tail split at blanks", "TOOL.EXE a  b", {"TOOL.EXE", "a", "b"}, "tool"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChildCalls.clear();
    ScreensAtWait.clear();
    RunDosCommand(c.typed);
    ASSERT_EQ(ChildCalls.size(), 1u);
    EXPECT_EQ(ChildCalls[0].args, c.args);
    const std::string& path = ChildCalls[0].path;
    EXPECT_TRUE(path.size() >= c.pathEnd.size() && path.ends_with(c.pathEnd)) << path;
    EXPECT_EQ(Ed.CommandText, c.typed);
    EXPECT_EQ(Ed.CommandResult, 0);
    ASSERT_EQ(ScreensAtWait.size(), 1u);  // the pause, and nothing after it
    EXPECT_EQ(Trimmed(FirstWait()[0]), "Type exit to return to RIX!");
    EXPECT_EQ(Trimmed(FirstWait()[1]), "Press any key to continue...");
    EXPECT_EQ(Trimmed(FirstWait()[2]), "");
  }
  EXPECT_EQ(CellAttr(1, 1), Settings.TextColor);
  EXPECT_EQ(CellAttr(1, 2), Settings.TextColor);
  unsetenv("COMSPEC");
}

TEST_F(ShellTest, F10RepaintsTheEditorAfterThePauseAndPutsTheCursorBack) {
  MakeText({"alpha", "beta"});
  GotoXY(3, 2);
  HeadlessType("%true");
  HeadlessKeys({Key::Enter});
  KeysAtWait = {{'x'}};
  Press({Key::F10});
  ASSERT_EQ(ScreensAtWait.size(), 1u);
  EXPECT_EQ(Trimmed(FirstWait()[1]), "Press any key to continue...");
  EXPECT_EQ(ScreenText(1, 1, 5), "alpha");  // the window again
  EXPECT_EQ(ScreenText(2, 1, 4), "beta");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"alpha", "beta"}));  // the pause's key was not typed
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

TEST_F(ShellTest, TheLastCommandIsProposedAgain) {
  RunDosCommand("%make");
  ChildCalls.clear();
  HeadlessKeys({Key::Enter});  // Enter alone runs the proposed command
  KeysAtWait = {{' '}};
  DosCommand();
  ASSERT_EQ(ChildCalls.size(), 1u);
  EXPECT_EQ(ChildCalls[0].args.back(), "make");
  // An empty answer (the proposal taken back) is kept as the last command too.
  RunDosCommand(std::string(5, '\b'), {{' '}});
  EXPECT_EQ(Ed.CommandText, "");
  EXPECT_EQ(ChildCalls.back().args, std::vector<std::string>{CommandInterpreter()});
}

TEST_F(ShellTest, AMacroIsOfferedEditedKeptAndRun) {
  // F10 at the prompt, F3, the macro edited, Enter; then the pause.
  HeadlessKeys({Key::F10});
  KeysAtWait = {{Key::F3}, {}, {' '}};
  KeysAtWait[1] = Typed("%echo x");
  DosCommand();
  ASSERT_EQ(ScreensAtWait.size(), 3u);
  EXPECT_EQ(ScreensAtWait[0][23].substr(0, 26), "Enter macro function key: ");
  EXPECT_EQ(ScreensAtWait[1][23].substr(0, 7), "Mac: F3");
  ASSERT_EQ(ChildCalls.size(), 1u);
  EXPECT_EQ(ChildCalls[0].args, (std::vector<std::string>{CommandInterpreter(), "-c", "echo x"}));
  EXPECT_EQ(Macro(3), "%echo x");
  EXPECT_EQ(Macro(4), "F4");
  // The next F10 proposes it.
  ScreensAtWait.clear();
  KeysAtWait = {{Key::Esc}};
  DosCommand();
  ASSERT_EQ(ScreensAtWait.size(), 1u);
  EXPECT_EQ(ScreensAtWait[0][23].substr(0, 17), "Cmd:(F10) %echo x");
  EXPECT_EQ(CellAttr(1, 24), Settings.ControlColor);
}

// A macro is a command too: it takes UTF-8, and keeps as much of it as
// its 64 bytes hold, cut between characters.
TEST_F(ShellTest, AMacroTakesUtf8AndKeepsWholeCharacters) {
  SetChildRunner(nullptr);
  EnterTempDir();
  HeadlessKeys({Key::F10});
  KeysAtWait = {{Key::F3}, Utf8Keys("%echo é > mac_é.txt"), {' '}};
  KeysAtWait[1].push_back(Key::Enter);
  DosCommand();
  EXPECT_EQ(Macro(3), "%echo é > mac_é.txt");
  std::ifstream in("mac_é.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "é");
  // 40 characters, 78 bytes: the first 33 fill the 64 bytes.
  std::string cyrillic = "%:";
  for (int i = 0; i < 38; ++i) cyrillic += "ж";
  HeadlessKeys({Key::F10});
  KeysAtWait = {{Key::F4}, Utf8Keys(cyrillic), {' '}};
  KeysAtWait[1].push_back(Key::Enter);
  DosCommand();
  EXPECT_EQ(Macro(4), cyrillic.substr(0, 64));
}

TEST_F(ShellTest, MacroKeysAreTheCodesOfF1ToF10AndTheCharactersThatShareThem) {
  struct Case {
    KeyCode key;
    int macro;  // 0: ignored, the question is asked again
  } cases[] = {{Key::F1, 1}, {Key::F10, 10}, {';', 1}, {'A', 7}, {'D', 10}, {'Q', 0}, {':', 0}, {'E', 0},
               {Key::F1 + 20, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ScreensAtWait.clear();
    HeadlessKeys({Key::F10});
    KeysAtWait = {{c.key}, {Key::Esc}, {Key::Esc}};
    if (c.macro == 0) KeysAtWait[1] = {Key::F1};  // asked again: F1 then picks macro 1
    DosCommand();
    ASSERT_GE(ScreensAtWait.size(), 2u);
    if (c.macro == 0) {
      EXPECT_EQ(ScreensAtWait[1][23].substr(0, 26), "Enter macro function key: ");
    } else {
      EXPECT_EQ(ScreensAtWait[1][23].substr(0, 5 + 3), "Mac: F" + std::to_string(c.macro) + (c.macro < 10 ? " " : ""));
    }
    EXPECT_TRUE(ChildCalls.empty());
  }
}

TEST_F(ShellTest, EscCancelsAndF10AtTheMacroGoesBackToTheKeyQuestion) {
  Ed.CommandText = "%old";
  Ed.CommandResult = 7;
  // Esc at "Cmd:(F10) ".
  HeadlessKeys({Key::Esc});
  DosCommand();
  // F10, F2, F10 at "Mac: " (back to the key question), F2, Esc.
  HeadlessKeys({Key::F10});
  KeysAtWait = {{Key::F2}, {'z', Key::F10}, {Key::F2}, {'y', Key::Esc}};
  DosCommand();
  EXPECT_TRUE(ChildCalls.empty());
  EXPECT_EQ(Ed.CommandText, "%old");
  EXPECT_EQ(Ed.CommandResult, 7);
  EXPECT_EQ(Macro(2), "F2");
  ASSERT_EQ(ScreensAtWait.size(), 4u);
  EXPECT_EQ(ScreensAtWait[2][23].substr(0, 26), "Enter macro function key: ");
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

TEST_F(ShellTest, AFailedStartIsReportedByItsCodeInAnAlertWithoutThePause) {
  const std::pair<int, std::string> cases[] = {
      {2, "Error 2 ---- File not found"},         {3, "Error 3 ---- Path Not Found"},
      {5, "Error 5 ---- Access denied"},          {8, "Error 8 ---- Insufficient memory"},
      {10, "Error 10 ---- Invalid environment"},  {11, "Error 11 ---- Invalid format"},
      {4, "Error 4 ---- Error code undefined to RIX"}};
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(text);
    ScreensAtWait.clear();
    ChildCode = code;
    RunDosCommand("PROG", {{' ', Key::Esc}});  // the alert waits for Esc alone
    ASSERT_EQ(ScreensAtWait.size(), 1u);
    const std::string& row = FirstWait()[7];
    EXPECT_EQ(row.substr(42 - static_cast<int>(text.size()) / 2 - 1, text.size()), text);
    for (const std::string& r : FirstWait()) EXPECT_EQ(r.find("Press any key"), std::string::npos);
    EXPECT_EQ(Ed.CommandResult, code);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
}

// Real children: the error numbers of starting a program, and commands of
// the interpreter that do their work.
TEST_F(ShellTest, RealChildrenGiveTheHostsErrorNumbers) {
  SetChildRunner(nullptr);
  EnterTempDir();
  std::ofstream("plain.txt") << "not a program\n";
  std::ofstream("noformat") << "\x7f" "ELF garbage";
  chmod("noformat", 0755);
  mkdir("subdir", 0755);
  const std::pair<std::string, int> cases[] = {
      {"NOSUCH", 2},        {"NOSUCH.EXE", 2},         {"SUBDIR", 5}, {"PLAIN.TXT", 5}, {"NOFORMAT", 11},
      {"PLAIN.TXT\\X", 3},  {"D:\\PROG", 3},      {"\\BIN\\TRUE", 0},         {"\\BIN\\TRUE.EXE x", 0},  {"%true", 0},
      // A directory that is not there is "path not found", as DOS says it.
      {"C:\\NOSUCHDIR\\PROG.EXE", 3}, {"NOSUCHDIR\\PROG", 3}, {"SUBDIR\\NOSUCH.EXE", 2}};
  for (const auto& [command, code] : cases) {
    SCOPED_TRACE(command);
    RunDosCommand(command, {{Key::Esc}});
    EXPECT_EQ(Ed.CommandResult, code);
  }
}

TEST_F(ShellTest, ACommandTakesUtf8AndIsProposedAsItsCharacters) {
  SetChildRunner(nullptr);
  EnterTempDir();
  TypeUtf8("%echo héllo > réponse_λ.txt");
  HeadlessKeys({Key::Enter});
  KeysAtWait = {{' '}};
  DosCommand();
  EXPECT_EQ(Ed.CommandResult, 0);
  EXPECT_EQ(Ed.CommandText, "%echo héllo > réponse_λ.txt");
  std::ifstream in("réponse_λ.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "héllo");
  // The next F10 proposes it as its characters; Esc there.
  static std::string prompt;
  HeadlessOnDry([] {
    prompt = ScreenRowUtf8(24);
    HeadlessKeys({Key::Esc});
    HeadlessOnDry(nullptr);
    return true;
  });
  DosCommand();
  EXPECT_EQ(prompt.substr(0, prompt.find("txt") + 3), "Cmd:(F10) %echo héllo > réponse_λ.txt");
}

TEST_F(ShellTest, APercentCommandRunsThroughTheInterpreterWhole) {
  SetChildRunner(nullptr);
  EnterTempDir();
  RunDosCommand("%echo hello > out.txt");
  EXPECT_EQ(Ed.CommandResult, 0);
  std::ifstream in("out.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "hello");
  // A command of 255 characters reaches the interpreter uncut.
  std::string word(255 - std::string("%printf %s  > big.txt").size(), 'a');
  std::string command = "%printf %s " + word + " > big.txt";
  ASSERT_EQ(command.size(), 255u);
  EXPECT_EQ(RunCommand(command), 0);
  std::ifstream big("big.txt");
  std::string got;
  std::getline(big, got);
  EXPECT_EQ(got, word);
  // The child has every signal's default (1..31), though the editor ignores
  // SIGINT and SIGQUIT while it waits.
  signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(RunCommand("%grep SigIgn /proc/self/status > sig.txt"), 0);
  signal(SIGPIPE, SIG_DFL);
  std::ifstream sig("sig.txt");
  std::string label, mask;
  sig >> label >> mask;
  EXPECT_EQ(label, "SigIgn:");
  ASSERT_EQ(mask.size(), 16u);
  EXPECT_EQ(std::stoull(mask, nullptr, 16) & 0x7FFFFFFFull, 0u) << mask;
}
}  // namespace
