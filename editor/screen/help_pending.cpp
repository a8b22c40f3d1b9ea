// Placeholder until the help pages land; delete this file when they do.
#include "editor/screen/help.h"

void ShowHelp(int) {}
