// Placeholder until the second file lands; delete this file when it does.
// With no second file loaded (Ed.Other.TopLine nil) nothing calls it.
#include "editor/files/second_file.h"

void SwitchWindows() {}
