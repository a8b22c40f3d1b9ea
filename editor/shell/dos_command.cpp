#include "editor/shell/dos_command.h"

#include "common/child.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "common/terminal.h"
#include "common/utf8.h"
#include "common/video.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "editor/core/state.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"
#include "editor/shell/swap.h"

namespace {
constexpr int PromptCol = 1, PromptRow = 24, PromptLen = 40;
// The screen's own colour while a child program has it.
constexpr uint8_t ChildScreenAttr = 0x07;
// The banner over a child. The interpreter on this host is a POSIX shell
// (its "/C" is "-c"), whose command to leave is `exit` in lower case: the
// upper-case word of the PC's banner would only be "command not found".
constexpr const char* ShellBanner = "Type exit to return to RIX!";

// Text written where the cursor stands, which moves on after it; on a lent
// terminal it also follows what the child wrote there.
void WriteAtCursor(const std::string& text, uint8_t attr) {
  FASTDISPLAY(WhereX(), WhereY(), attr, text);
  int cell = (WhereY() - 1) * ScreenCols + WhereX() - 1 + static_cast<int>(text.size());
  if (cell >= ScreenCells) cell = ScreenCells - 1;
  GotoXY(cell % ScreenCols + 1, cell / ScreenCols + 1);
  TerminalWriteLent(text, attr);
}

// The cursor goes to column 1 of the next row; below the last row the screen
// moves up.
void EndLine() {
  if (WhereY() >= ScreenRows) {
    ScrollRect(1, 1, ScreenCols, ScreenRows, 1, ChildScreenAttr);
    GotoXY(1, ScreenRows);
  } else {
    GotoXY(1, WhereY() + 1);
  }
  TerminalNewLineLent();
}

// Keys typed while the child ran are dropped: the queue's and the terminal's.
void DropTypedKeys() {
  TerminalDropTypedInput();
  FlushTypeAhead();
}

// The interpreter's call: the shell itself, or one command of it.
ProgramCall InterpreterFor(const std::string* command) {
  ProgramCall call;
  call.path = CommandInterpreter();
  call.args.push_back(call.path);
  if (command) {
    call.args.push_back("-c");
    call.args.push_back(*command);
  }
  return call;
}

// Macro selection: until a macro's text is entered (true) or Esc (false).
bool SelectMacro() {
  const uint8_t attr = Settings.ControlColor;
  for (;;) {
    FASTDISPLAY(PromptCol, PromptRow, attr, "Enter macro function key: ");
    KeyCode k = GetKey();
    int code = k > 255 ? k - 256 : k;
    FASTDISPLAY(PromptCol, PromptRow, attr, std::string(28, ' '));
    if (code < 59 || code > 68) continue;
    int n = code - 58;
    // A macro is a command: every character can be typed, and its slot
    // keeps as many whole characters as its bytes hold.
    InputAnswer answer = InputLine("Mac: ", Macro(n), PromptCol, PromptRow, PromptLen, attr, true);
    if (answer.end == InputEnd::Esc) return false;
    if (answer.end == InputEnd::F10) continue;
    size_t cells = Utf8Cells(answer.text);
    while (Utf8CellBytes(answer.text, cells) > MacroBytes - 1) --cells;
    SetMacro(n, answer.text.substr(0, Utf8CellBytes(answer.text, cells)));
    Ed.CommandText = Macro(n);
    return true;
  }
}
}  // namespace

std::string CommandErrorText(int code) {
  switch (code) {
    case SwapFailure: return "Swap error";
    case 2: return "File not found";
    case 3: return "Path Not Found";
    case 5: return "Access denied";
    case 8: return "Insufficient memory";
    case 10: return "Invalid environment";
    case 11: return "Invalid format";
    case NoSwapSpace: return "Swap file not allocated";
    default: return "Error code undefined to RIX";
  }
}

void DosCommand() {
  bool ran;
  if (Settings.SwapFile) {
    Swap.UseEms = true;
    if (PrepareSwap("SWAP.$$$")) {
      ran = CommandPrompt();
    } else {
      Settings.SwapFile = false;  // for the rest of the run
      Ed.CommandResult = NoSwapSpace;
      ran = true;
    }
  } else {
    ran = CommandPrompt();
  }
  if (!ran) return;
  // The terminal stays lent over the pause, so that what the program wrote
  // is read above it; an alert needs the editor's screen back first.
  if (Ed.CommandResult != 0) {
    TerminalResume();
    Alert("Error " + std::to_string(Ed.CommandResult) + " ---- " + CommandErrorText(Ed.CommandResult));
    return;
  }
  const std::string pause = "Press any key to continue...";
  FASTDISPLAY(1, WhereY(), Settings.TextColor, pause);
  TerminalReturnLent();
  TerminalWriteLent(pause, Settings.TextColor);
  TerminalKeysWhileLent();
  GetKey();
  TerminalResume();
}

bool CommandPrompt() {
  const uint8_t attr = Settings.ControlColor;
  // A command is a host string: every character can be typed (a UTF-8 file
  // name), and a macro's PC bytes come back as they were.
  InputAnswer answer = InputLine("Cmd:(F10) ", Ed.CommandText, PromptCol, PromptRow, PromptLen, attr, true);
  if (answer.end == InputEnd::Esc) return false;
  if (answer.end == InputEnd::F10) {
    if (!SelectMacro()) return false;
  } else {
    Ed.CommandText = answer.text;
  }
  Ed.CommandResult = RunCommand(Ed.CommandText);
  return true;
}

uint16_t RunCommand(const std::string& command) {
  ClearScreen(ChildScreenAttr);
  WriteAtCursor(ShellBanner, Settings.TextColor);
  EndLine();
  if (command.empty()) return RunProgram(InterpreterFor(nullptr));
  if (command[0] == '%') {
    std::string rest = command.substr(1);
    return RunProgram(InterpreterFor(&rest));
  }
  size_t blank = command.find(' ');
  if (blank == std::string::npos) return RunProgram(ProgramFor(command, ""));
  return RunProgram(ProgramFor(command.substr(0, blank), command.substr(blank + 1)));
}

ProgramCall ProgramFor(const std::string& name, const std::string& tail) {
  ProgramCall call;
  call.args.push_back(name);
  for (size_t at = 0; at < tail.size();) {
    while (at < tail.size() && static_cast<unsigned char>(tail[at]) <= ' ') ++at;
    size_t end = at;
    while (end < tail.size() && static_cast<unsigned char>(tail[end]) > ' ') ++end;
    if (end > at) call.args.push_back(tail.substr(at, end - at));
    at = end;
  }
  if (OtherDrive(name)) {
    call.error = DosInvalidDriveError;
    return call;
  }
  // Any entry will do: one that cannot run gets the host's own error.
  const std::string found = ProgramDosName(
      name, [](const std::string& dosName) { return HostKindOf(HostPath(dosName)) != HostKind::Missing; });
  call.path = HostPath(found.empty() ? name : found);
  if (call.path.empty()) call.error = 2;
  return call;
}

namespace {
// A hang-up or SIGTERM while the child ran (its memory is back by now): the
// editor takes the terminal back and ends as in every other state, so that
// its emergency copies are made and their closing text is seen.
void EndIfTerminatedMeanwhile() {
  if (!TerminationSignal) return;
  TerminalResume();
  EndIfTerminated();
}
}  // namespace

uint16_t RunProgram(const ProgramCall& call) {
  if (call.error) return static_cast<uint16_t>(call.error);
  if (!Settings.SwapFile) {
    FlushScreen();
    TerminalSuspend();
    int code = RunChild(call.path, call.args);
    EndIfTerminatedMeanwhile();
    DropTypedKeys();
    return static_cast<uint16_t>(code);
  }
  WriteAtCursor("Releasing memory...", Settings.TextColor);
  EndLine();
  FlushScreen();
  TerminalSuspend();
  int code = SwapExec(call.path, call.args);
  EndIfTerminatedMeanwhile();
  EndLine();
  WriteAtCursor("Memory restored...", Settings.TextColor);
  EndLine();
  DropTypedKeys();
  return static_cast<uint16_t>(code);
}
