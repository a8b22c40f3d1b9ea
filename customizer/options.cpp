#include "customizer/options.h"

#include <string>
#include <vector>

#include "common/letter_case.h"
#include "common/platform.h"
#include "config/param_file.h"
#include "customizer/console.h"
#include "customizer/exe_file.h"
#include "customizer/state.h"
#include "customizer/windows.h"

namespace {
constexpr size_t IntegerChars = 5;
constexpr uint16_t HeapMin = 16, HeapMax = 181;
constexpr uint8_t WildcardLowest = 30, WildcardHighest = 126;
const char* const MenuInstructions = "Select with Arrow keys then press Enter";

const std::vector<std::string> SetupMenuItems = {
    "Directory rows",       "Directory columns", "Search wildcard",        "Calculator location",
    "ASCII table location", "Print lines per page", "Global delay time", "Left/right tab spacing",
    "EXIT"};
const std::vector<std::string> UtilityMenuItems = {"Explode windows", "Change heap size", "File compression",
                                                  "Overflow files",  "DOS swap file",    "DOS shell",
                                                  "EXIT"};

// The values last entered in the editors of those names, and the last
// conversion error of GetInteger.
struct OptionValues {
  int16_t Columns = 0, Rows = 0, PrintLines = 0, WorkSpace = 0, OverflowRecs = 0;
  bool Error = false;
};
OptionValues Values;

struct Window {
  int x1, y1, x2, y2;
  uint8_t attr;
};

// What an editor shows: its status lines, each ended, then the prompt.
void ShowQuestion(const std::vector<std::string>& status, const std::string& prompt) {
  // Clearing on every call removes the rejected answer and the retry message before the question
  // is shown again.
  ClearTextWindow();
  for (const std::string& s : status) {
    ConWrite(s);
    ConLineEnd();
  }
  ConWrite(prompt);
}

// Asks for a number until it is acceptable; the retry message through Pause.
template <typename Accept>
int16_t AskNumber(const std::vector<std::string>& status, const std::string& prompt, Accept accept,
                  const std::string& retry) {
  for (;;) {
    ShowQuestion(status, prompt);
    int16_t v = GetInteger();
    bool ok = accept(v);
    if (!ok) Pause(retry);
    ConLineEnd();
    if (ok) return v;
  }
}

// A character answer: the first character of a typed line, CR when it is
// empty; codes below lowest are not typed.
char ReadCharAnswer(uint8_t lowest = 32) {
  std::string line = ConReadLine(lowest);
  return line.empty() ? '\r' : line[0];
}

// Asks for one of two letters (either case): true for the first, false for
// the second.
bool AskChoice(const std::vector<std::string>& status, const std::string& prompt, char yes, char no,
               const std::string& retry) {
  for (;;) {
    ShowQuestion(status, prompt);
    char a = static_cast<char>(UpperAscii(static_cast<unsigned char>(ReadCharAnswer())));
    bool ok = a == yes || a == no;
    if (!ok) Pause(retry);
    ConLineEnd();
    if (ok) return a == yes;
  }
}

bool InRange(int16_t v, int lo, int hi) { return v >= lo && v <= hi; }
std::string Num(int v) { return std::to_string(v); }

// A number editor in its own window: one parameter, a status line, a prompt,
// a range and the message for an answer outside it.
struct NumberEditor {
  // The range also appears as text in the prompt or the retry message, so a change to lo or hi
  // means changing those strings too. A null lastEntered means that the answer goes to the
  // parameter word alone.
  Window win;
  std::string statusBefore, statusAfter;
  std::string prompt;
  int lo, hi;
  std::string retry;
  int param;
  int16_t OptionValues::*lastEntered;
};

int16_t RunNumberEditor(const NumberEditor& e) {
  MakeWindow(e.win.x1, e.win.y1, e.win.x2, e.win.y2, e.win.attr);
  const std::string status = e.statusBefore + Num(Param(e.param)) + e.statusAfter;
  int16_t v = AskNumber({status}, e.prompt, [&](int16_t x) { return InRange(x, e.lo, e.hi); }, e.retry);
  Param(e.param) = v;
  if (e.lastEntered) Values.*e.lastEntered = v;
  RemoveWindow();
  return v;
}

const NumberEditor DirectoryRows{{10, 14, 50, 20, 0x3B}, " Directory now has ", " rows", " Rows (1 to 22): ",
                                  1, 22, "Must be 1 to 22 - retry!", 2, &OptionValues::Rows};
const NumberEditor PrinterLinesPerPage{{10, 14, 50, 20, 0x07}, " Default print lines per page are ", "",
                                          " Lines (1 to 32,000): ", 1, 32000,
                                          "Must be between 1 and 32,000 - retry!", 5, &OptionValues::PrintLines};
const NumberEditor GlobalDelayTime{{10, 14, 60, 20, 0x4F}, " Global delay time in milliseconds is ", "",
                                     " Enter desired delay time (1 to 32760): ", 1, 32760,
                                     "Must be between 1 and 32760 - retry!", 4, nullptr};
const NumberEditor TabSpacing{{10, 14, 50, 20, 0x0A}, " Left and right tab spacing is now ", "",
                               " Enter desired Spacing: ", 1, 50, "Be reaonable(1 and 50)!", 6, nullptr};
const NumberEditor WorkSpace{{10, 14, 70, 20, 0x47}, " Available workspace maintained in memory is ", " text",
                           " lines - how many do you wish (50 to 200): ", 50, 200,
                           "Must be between 50 and 200 - retry!", 16, &OptionValues::WorkSpace};
const NumberEditor OverflowRecs{{10, 14, 71, 20, 0x47}, " When necessary RIX will move ", " records to the overflow",
                                 " file - how many should RIX move (10 to 200): ", 10, 200,
                                 "Must be between 10 and 200 - retry!", 17, &OptionValues::OverflowRecs};

void DirectoryColumns() {
  MakeWindow(10, 14, 50, 20, 0x39);
  const std::string status = " Directory now has " + Num(Param(1)) + " columns";
  int16_t v = AskNumber({status}, " Columns (1/3/5): ", [](int16_t x) { return x == 1 || x == 3 || x == 5; },
                        "Must be 1, 3 or 5 - retry!");
  Param(1) = v;
  Values.Columns = v;
  RemoveWindow();
}

void SearchWildcard() {
  MakeWindow(10, 14, 55, 20, 0x2E);
  const std::string status =
      " Find/Replace Wildcard Character is:  " + std::string(1, static_cast<char>(Param(7) & 0xFF));
  for (;;) {
    ShowQuestion({status}, " Enter Character: ");
    // The range takes codes 30 and 31 (Ctrl-^, Ctrl-_) as well.
    uint8_t c = static_cast<uint8_t>(ReadCharAnswer(WildcardLowest));
    bool ok = c >= WildcardLowest && c <= WildcardHighest;
    if (!ok) Pause("Must be valid ASCII character - retry!");
    ConLineEnd();
    if (ok) {
      Param(7) = c;
      break;
    }
  }
  RemoveWindow();
}

// A location: x until it is acceptable, then y, under the same status line.
void Location(int color, const std::string& what, int xParam, int yHi) {
  MakeWindow(10, 14, 50, 20, static_cast<uint8_t>(color));
  const std::string status = " " + what + " is now at (x,y) " + Num(Param(xParam)) + " " + Num(Param(xParam + 1));
  Param(xParam) = AskNumber({status}, " Enter new X (1 to 60): ", [](int16_t x) { return InRange(x, 1, 60); },
                            "Must be 1 to 60 - retry!");
  const std::string yPrompt = " Enter new Y (1 to " + Num(yHi) + "): ";
  Param(xParam + 1) = AskNumber({status}, yPrompt, [&](int16_t y) { return InRange(y, 1, yHi); },
                                "Must be 1 to " + Num(yHi) + " - retry!");
  RemoveWindow();
}

// A yes/no switch stored as 1 or 0.
struct SwitchEditor {
  Window win;
  std::vector<std::string> intro;  // lines shown before the state line
  std::string on, off;
  std::string prompt;
  int param;
};

void RunSwitchEditor(const SwitchEditor& e) {
  MakeWindow(e.win.x1, e.win.y1, e.win.x2, e.win.y2, e.win.attr);
  std::vector<std::string> status = e.intro;
  status.push_back(Param(e.param) == 1 ? e.on : e.off);
  Param(e.param) = AskChoice(status, e.prompt, 'Y', 'N', "Y or N please - retry!") ? 1 : 0;
  RemoveWindow();
}

const SwitchEditor ExplodeFrames{{10, 14, 55, 20, 0x71}, {}, " Window now exploding", " Windows do not explode",
                                  " Do you want exploding windows (Y/N): ", 3};
const SwitchEditor FileCompression{{10, 14, 55, 20, 0x70}, {}, " File compression is on.",
                                    " File compression is not on.", " Do you want file compression (Y/N): ", 12};
const SwitchEditor OverflowFilesSwitch{{10, 14, 55, 20, 0x47}, {}, " Overflow files are being used.",
                                         " Overflow files are not being used.",
                                         " Do you want to use overflow files (Y/N): ", 14};
const SwitchEditor SwapFile{{10, 14, 65, 20, 0x67},
                             {" RIX has the capability of writing part of memory",
                              " to a Swap file (Disk/EMS) and freeing this memory", " to be used by the DOS exit."},
                             " This capability is in effect.",
                             " This capability is NOT in effect.",
                             " Do you want to use Swap files (Y/N): ",
                             18};
const SwitchEditor DosShell{{10, 14, 65, 20, 0x71}, {}, " Exiting RIX via a DOS shell is allowed",
                             " Exiting RIX via a DOS shell is not allowed",
                             " Do you want to allow use of the DOS shell (Y/N): ", 19};

void OverflowFiles() {
  RunSwitchEditor(OverflowFilesSwitch);
  if (Param(14) != 1) return;
  MakeWindow(10, 14, 55, 21, 0x47);
  const std::string status =
      Param(15) == 1 ? " Tos/Kp relates to positions in file." : " Tos/Kp relates to positions in memory.";
  Param(15) = AskChoice({status, " Do you Tos/Kp to indicate file or memory"}, " positioning (F/M): ", 'F', 'M',
                        "F or M please - retry!")
                  ? 1
                  : 0;
  RemoveWindow();
  RunNumberEditor(WorkSpace);
  RunNumberEditor(OverflowRecs);
}

// Runs a menu in its window until EXIT or Esc; the menu opens on its first
// item and LastSelected is given back afterwards.
template <typename Run>
void OptionMenu(const Window& w, const std::vector<std::string>& items, const std::string& title, Run run) {
  int kept = Windows.LastSelected;
  Windows.LastSelected = 1;
  MakeWindow(w.x1, w.y1, w.x2, w.y2, w.attr);
  const int exitItem = static_cast<int>(items.size());
  for (;;) {
    int a = Menu(items, title, MenuInstructions);
    if (a == 0 || a == exitItem) break;
    run(a);
  }
  RemoveWindow();
  Windows.LastSelected = kept;
}

// The seven lines of the heap-size notice (the window's interior is 69
// columns wide).
const char* const RixfixNotice[] = {
    " This utility changes the stack and heap size of RIX in the program",
    " file itself, in steps of 4K blocks, and so saves a rebuild of RIX.",
    " It changes this one setting only: the other values that a rebuild",
    " would adjust to the new size stay as they are.  The size bounds the",
    " memory RIX keeps for its text from its next start on; what it does",
    " not take stays free for the DOS commands run from RIX.",
    " Use it with care.",
};
// The utility cannot go on: its message stays until a key is pressed (so that
// it can be read before the windows close), then the program ends.
[[noreturn]] void FailAndEnd(const std::string& message) {
  Pause(message);
  RemoveWindow();
  RemoveWindow();
  ProgramExit(0);
}
}  // namespace

// Clears the remembered answers and the error flag; the parameter words are not touched.
void ResetOptions() { Values = OptionValues{}; }

int16_t GetInteger() {
  std::string line = ConReadLine().substr(0, IntegerChars);
  int16_t v = 0;
  Values.Error = !ParseIntegerText(line, v);
  return Values.Error ? 0 : v;
}

void ChangeHeapSize() {
  MakeWindow(5, 13, 75, 25, 0x5B);
  for (const char* line : RixfixNotice) {
    ConWrite(line);
    ConLineEnd();
  }
  ConLineEnd();
  const std::string exe = ExeOpenName(Cust.ExeName);
  uint16_t blocks = 0;
  ExeResult r = ReadHeapBlocks(exe, Cust.SkipThisMuch, blocks);
  if (r != ExeResult::Done)
    FailAndEnd((r == ExeResult::NotOpened ? "Error -- File not found: " : "Error -- Heap size not found in: ") +
               Cust.ExeName);
  ConWrite(" Current stack/heap size = " + Num(blocks) + " 4K blocks.");
  ConLineEnd();
  ConLineEnd();
  const std::string prompt = " New Stack/Heap size in 4K blocks (16-181): ";
  ConWrite(prompt);
  int16_t v = GetInteger();
  while (!InRange(v, HeapMin, HeapMax)) {
    ConWrite(" Must be between 16 and 181!!!");
    ConLineEnd();
    ConLineEnd();
    ConWrite(prompt);
    v = GetInteger();
  }
  r = WriteHeapBlocks(exe, Cust.SkipThisMuch, static_cast<uint16_t>(v));
  if (r != ExeResult::Done && r != ExeResult::DoneInPlace) FailAndEnd("Error -- File not found: " + Cust.ExeName);
  ConLineEnd();
  if (r == ExeResult::DoneInPlace) {
    ConWrite(InPlaceNote);
    ConLineEnd();
  }
  Pause("File " + Cust.ExeName + " modified!");
  RemoveWindow();
}

void SetupMenu() {
  OptionMenu({19, 7, 63, 23, 0x67}, SetupMenuItems, "      RIX Setup Menu", [](int a) {
    switch (a) {
      case 1: RunNumberEditor(DirectoryRows); break;
      case 2: DirectoryColumns(); break;
      case 3: SearchWildcard(); break;
      case 4: Location(0x5E, "Calculator", 8, 10); break;
      case 5: Location(0x5F, "ASCII table", 10, 9); break;
      case 6: RunNumberEditor(PrinterLinesPerPage); break;
      case 7: RunNumberEditor(GlobalDelayTime); break;
      case 8: RunNumberEditor(TabSpacing); break;
    }
  });
}

void UtilityMenu() {
  OptionMenu({19, 7, 63, 21, 0x17}, UtilityMenuItems, "    RIX Utility Menu", [](int a) {
    switch (a) {
      case 1: RunSwitchEditor(ExplodeFrames); break;
      case 2: ChangeHeapSize(); break;
      case 3: RunSwitchEditor(FileCompression); break;
      case 4: OverflowFiles(); break;
      case 5: RunSwitchEditor(SwapFile); break;
      case 6: RunSwitchEditor(DosShell); break;
    }
  });
}
