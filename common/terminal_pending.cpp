// Placeholder until the terminal presenter lands; delete this file when it does.
#include "common/terminal.h"
// terminal
bool TerminalStart() { return false; }
