// Placeholders until the modules land; each module's file replaces its part.
#include "config/config_block.h"
#include "config/param_file.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/paint.h"
#include "editor/core/startup.h"
#include "editor/files/load.h"
#include "editor/files/overflow.h"
#include "editor/screen/check_io.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"
#include "editor/screen/small_tools.h"

// paint
void PaintWindow(int, int, int, int, int, LineRec*, bool) {}
// The painters leave the screen cells alone. A caller such as GoToLineCommand still moves TopLine
// and CurLine, but nothing shows it.
void PaintActiveWindow() {}
void PaintOtherWindow() {}
void PaintCursorRow() {}
void DrawDivider() {}
void ShowPosition() {}
void Repaint(char) {}
// Four blanks keep the field's width, so text placed after the number stays in its column.
std::string NumberField4(int) { return "    "; }
const char* const KeyBarText = "F1-Help  F4-Quit  F7-Find  F8-Repl  F9-Blck";
// commands
const Command CommandTable[] = {{27, "Esc", "Quit", nullptr}};
// Has to match the number of entries in CommandTable, here one. That entry has a null run, which
// PerformCommand below does not touch because it ignores its code.
const int CommandCount = 1;
void PerformCommand(uint16_t) {}
void RecordKey(uint16_t) {}
void MainLoopStep() {}
// Returns at once instead of waiting for a quit, so whatever follows the call runs straight away.
void MainLoop() {}
// startup
bool ConvertNumber(const std::string&, int32_t& v) { v = 0; return false; }
std::string BuildRuler() { return ""; }
void StartEditor(const std::vector<std::string>&) {}
// load
bool EnterFileName() { return false; }
void LoadFile() {}
bool StoreLine() { return false; }
int ExpandTabs() { return 0; }
bool ValidFileName(const std::string&) { return false; }
std::string MakeBackupName(const std::string&) { return ""; }
// overflow
bool MemoryCheck(int) { return true; }
std::string TempFileName() { return ""; }
void NewOverflowFile() {}
void DeleteOverflowFiles() {}
// screen
void WriteField(int, int, int, uint8_t, const std::string&) {}
void ScrollWindow(int, int, int, int, int, uint8_t) {}
void ShowMessage(uint8_t, const std::string&, bool, bool) {}
void ShowStandingText() {}
void Beep(int) {}
// Keys are really read here, so code that waits for one still waits.
KeyCode GetKey() { return ReadKey(); }
// False tells callers that no screen was saved. ShowKeyRing then returns before it draws, and
// DirectoryCommand skips both its window and the restore.
bool SaveScreen(int, int, int, int) { return false; }
void RestoreScreen(int, int, int, int) {}
int SaveDepth() { return 0; }
void InitScreenStack() {}
bool ScreenReserveHeld() { return false; }
void Alert(const std::string&) {}
void OpenBox(int, int, int, int, uint8_t, bool, uint8_t) {}
void ExplodeBox(int, int, int, int, uint8_t, uint8_t) {}
void StoreCursorShape(bool) {}
void SetCursorShape(int) {}
void SetEditCursorShape() {}
std::string HexByte(int) { return "00"; }
// Four digits for every value, the width that ShowKeyRing's columns count on.
std::string HexWord(int) { return "0000"; }
int CurrentColumn() { return 1; }
std::string TwoDigits(int) { return "00"; }
std::string InputLine(const std::string&, const std::string&, int, int, int, uint8_t) { return ""; }
void CheckIO(int) {}
int LastIoResult() { return 0; }
std::string IoErrorText(int) { return ""; }
void ConvertCase(bool) {}
void SortNames(std::vector<std::string>&, int) {}
int FreeHeapKB() { return 0; }
double DosFreeBytes() { return 0; }
void ShowTitle() {}
// Really ends the program, with exit code 0; a caller does not get control back unless ProgramExit
// is made to return.
void ExitEditor() { ProgramExit(0); }
