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

// Every function but the last does no work: queries answer zero or empty text, and the sort leaves
// its vector in the order it came.
std::string InputLine(const std::string&, const std::string&, int, int, int, uint8_t) { return ""; }
void CheckIO(int) {}
int LastIoResult() { return 0; }
std::string IoErrorText(int) { return ""; }
void ConvertCase(bool) {}
void SortNames(std::vector<std::string>&, int) {}
int FreeHeapKB() { return 0; }
double DosFreeBytes() { return 0; }
void ShowTitle() {}
// Declared [[noreturn]], so unlike the others it cannot have an empty body: returning would be
// undefined behaviour.
void ExitEditor() { ProgramExit(0); }
