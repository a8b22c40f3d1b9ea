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

// Supplies a command table of one entry whose run pointer is null, so a caller must test it before
// calling, and command, key and loop functions that return at once.
const Command CommandTable[] = {{27, "Esc", "Quit", nullptr}};
const int CommandCount = 1;
void PerformCommand(uint16_t) {}
void RecordKey(uint16_t) {}
void MainLoopStep() {}
void MainLoop() {}
