#include "customizer/flow.h"

#include <algorithm>

#include "common/dosfile.h"
#include "common/ioresult.h"
#include "common/platform.h"
#include "config/param_file.h"
#include "customizer/colors.h"
#include "customizer/console.h"
#include "customizer/exe_file.h"
#include "customizer/options.h"
#include "customizer/state.h"
#include "customizer/windows.h"

namespace {
const char* const DefaultExe = "RIX24.EXE";
const char* const DefaultBackup = "RIXBKP.EXE";
const char* const DefaultPrm = "RIX.PRM";
constexpr size_t MacroTextMax = 64;
constexpr int ParamLines = 52;  // lines 11..62: parameters 1..52
const std::vector<std::string> MainMenuItems = {"Display Colors Menu", "Setup Menu", "Utility Menu",
                                                  "Save changes", "EXIT"};
const char* const MenuInstructions = "Select with Arrow keys then press Enter";

// The title window's text, one line a row of its interior. Below its first
// line it stays within the columns the main menu covers later.
const char* const TitleLines[] = {
    "                 R I X   C U S T O M I Z E R",
    "",
    "   Changes the colors and settings built into",
    "   the program file of the RIX24 editor.",
    "",
    "   The Colors, Setup and Utility menus change",
    "   the settings; Save changes writes them into",
    "   the program file.  EXIT or Esc ends the run",
    "   and leaves what was not saved behind.",
};

TextChannel PrmFile;

// Ends the run (exit code 0); windows still open stay on the screen.
[[noreturn]] void EndRun() { ProgramExit(0); }

// A failure: its message in a window of its own, a key, then the windows
// named close and the program ends.
[[noreturn]] void FailInWindow(int x1, int y1, int x2, int y2, const std::string& message, int windowsToClose) {
  MakeWindow(x1, y1, x2, y2, 7);
  Pause(message);
  for (int i = 0; i < windowsToClose; ++i) RemoveWindow();
  EndRun();
}

void CloseAll() {
  while (Windows.Depth > 0) RemoveWindow();
}
}  // namespace

char ReadAnswerKey() {
  char a = static_cast<char>(KeyIn());
  ConWrite(std::string(1, a));
  ConLineEnd();
  return a;
}

void FileToBeCustomized(const std::vector<std::string>& args) {
  if (!args.empty()) {
    Cust.ExeName = args[0];
  } else {
    MakeWindow(10, 18, 70, 22, 0x70);
    ConWrite(std::string(" Enter RIX file name or <ENTER> (Default: ") + DefaultExe + ")");
    ConLineEnd();
    ConWrite(" Enter file name: ");
    Cust.ExeName = ConReadLine();
    ConLineEnd();
    RemoveWindow();
    if (Cust.ExeName.empty()) Cust.ExeName = DefaultExe;
  }
  MakeWindow(10, 18, 70, 21, 0x70);
  ConWrite(" Do you wish to create a backup copy of RIX (Y/N): ");
  char a = ReadAnswerKey();
  if (a == 'Y' || a == 'y') {
    ConWrite(std::string(" Enter new file or <ENTER> (Default: ") + DefaultBackup + ")");
    ConLineEnd();
    ConWrite(" Enter file name: ");
    Cust.BackupName = ConReadLine();
    ConLineEnd();
    if (Cust.BackupName.empty()) Cust.BackupName = DefaultBackup;
    CopyFile(Cust.ExeName, Cust.BackupName);
  }
  RemoveWindow();
}

void CopyFile(const std::string& inputFile, const std::string& outputFile) {
  const std::string input = ExeOpenName(inputFile);
  if (!CanOpenForUpdate(input)) FailInWindow(10, 20, 55, 24, "File " + inputFile + " Not Found - Retry", 2);
  ConWrite(" Creating backup file: " + outputFile);
  ConLineEnd();
  if (!CopyWithPadding(input, outputFile)) FailInWindow(10, 20, 55, 24, "Error creating " + outputFile + " - Retry", 2);
}

void LoadTable() {
  const std::string exe = ExeOpenName(Cust.ExeName);
  if (!CanOpenForUpdate(exe)) FailInWindow(12, 18, 57, 22, "File " + Cust.ExeName + " not found!", 2);
  MakeWindow(23, 18, 58, 21, 0x0F);
  ConWrite(" Loading configuration table...");
  ConLineEnd();
  ExeResult r = ReadParameterWords(exe, Cust.SkipThisMuch, Cust.ParamWords);
  if (r == ExeResult::NotOpened) FailInWindow(12, 18, 57, 22, "File " + Cust.ExeName + " not found!", 3);
  if (r != ExeResult::Done) {
    Pause("Customization table not found!");
    RemoveWindow();
    RemoveWindow();
    EndRun();
  }
  RemoveWindow();
  if (Param(ParamCount) != VersionNo) {
    MakeWindow(18, 18, 62, 23, 0x15);
    ConWrite(" This version of the customizing program");
    ConLineEnd();
    ConWrite(" is does not match the specified RIX");
    ConLineEnd();
    Pause(" file -- program halting.  ");
    CloseAll();
    EndRun();
  }
  LoadCustParameters();
}

std::string RemoveTabs(std::string line) {
  for (;;) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.size() > 246) return line;
    size_t p = tab + 1;
    size_t blanks = std::min<size_t>(9 - p % 8, 8);
    line.replace(tab, 1, blanks, ' ');
  }
}

void LoadCustParameters() {
  AssignText(PrmFile, DefaultPrm);
  ResetText(PrmFile);
  if (IoResult() != 0) return;
  MakeWindow(10, 18, 70, 21, 0x70);
  ClearTextWindow();
  ConWrite(std::string(" Do you want to load ") + DefaultPrm + " file (Y/N): ");
  char a = ReadAnswerKey();
  if (a == 'Y' || a == 'y') {
    std::string line;
    for (int n = 1; n <= MacroCount && !EofText(PrmFile); ++n) {
      ReadTextLine(PrmFile, line);
      Cust.Macros[n - 1] = RemoveTabs(line).substr(0, MacroTextMax);
    }
    for (int n = 1; n <= ParamLines && !EofText(PrmFile); ++n) {
      ReadTextLine(PrmFile, line);
      int16_t v;
      if (ParseParamField(line, v)) {
        Param(n) = v;
      } else {
        MakeWindow(15, 20, 65, 24, 7);
        Pause("Warning: Value for Parameter #" + std::to_string(n) + " invalid!");
        RemoveWindow();
      }
    }
  }
  DiscardIoResult();
  CloseText(PrmFile);
  DiscardIoResult();
  RemoveWindow();
}

void SaveOptions() {
  MakeWindow(30, 18, 55, 21, 0x0F);
  ConWrite(" Saving options...");
  ConLineEnd();
  ExeResult r = WriteParameterWords(ExeOpenName(Cust.ExeName), Cust.SkipThisMuch, Cust.ParamWords);
  if (r == ExeResult::NotOpened || r == ExeResult::NotWritten)
    FailInWindow(10, 18, 55, 22, "File " + Cust.ExeName + " not found!", 2);
  if (r == ExeResult::NotFound) FailInWindow(10, 18, 55, 22, "Customization table not found!", 2);
  if (r == ExeResult::DoneInPlace) {
    // Said in a window of its own, wide enough for the note, over which the
    // pause follows.
    MakeWindow(8, 17, 72, 22, 7);
    ConWrite(InPlaceNote);
    ConLineEnd();
    Pause("Options Saved! ");
    RemoveWindow();
  } else {
    Pause("Options Saved! ");
  }
  RemoveWindow();
}

void RunCustomizer(const std::vector<std::string>& args) {
  ResetCustomizer();
  SetCursorType(7, 7);
  ClearTextWindow();
  MakeWindow(10, 1, 70, 16, 0x1F);
  for (const char* line : TitleLines) {
    ConWrite(line);
    ConLineEnd();
  }
  Cust.BackupName.clear();
  Cust.SkipThisMuch = SkipThisMuchDefault;
  FileToBeCustomized(args);
  LoadTable();
  MakeWindow(14, 3, 59, 15, 0x47);
  for (;;) {
    int selection = Menu(MainMenuItems, "      RIX Customizing Menu", MenuInstructions);
    if (selection == 1) DisplayColorsMenu();
    if (selection == 2) SetupMenu();
    if (selection == 3) UtilityMenu();
    if (selection == 4) SaveOptions();
    if (selection == 5 || selection == 0) break;
  }
  RemoveWindow();
  RemoveWindow();
  ConGotoXY(1, 1);
  ConLineEnd();
  FASTDISPLAY(1, 1, 0x1F, "RIX customizing program has completed!");
  EndRun();
}
