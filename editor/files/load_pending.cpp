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

// Gives fixed answers without touching editor state: false from EnterFileName reads as a cancelled
// dialog, and false from StoreLine as a line that was not cut.
bool EnterFileName() { return false; }
void LoadFile() {}
bool StoreLine() { return false; }
int ExpandTabs() { return 0; }
// Refuses every name, the empty one included.
bool ValidFileName(const std::string&) { return false; }
// The empty result does not depend on the name passed in.
std::string MakeBackupName(const std::string&) { return ""; }
