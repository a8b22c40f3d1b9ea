// Placeholder until this module lands; delete this file when it does.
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

void WriteField(int, int, int, uint8_t, const std::string&) {}
void ScrollWindow(int, int, int, int, int, uint8_t) {}
void ShowMessage(uint8_t, const std::string&, bool, bool) {}
void ShowStandingText() {}
void Beep(int) {}
KeyCode GetKey() { return ReadKey(); }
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
void ExitEditor() { ProgramExit(0); }
