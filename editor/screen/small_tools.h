// Case conversion, name sorting, memory figures, the title screen and the
// normal end.
#pragma once
#include <string>
#include <vector>

#include "common/platform.h"

// Sorts names[1..n] (index 0 unused) in place, as the quicksort does.
void SortNames(std::vector<std::string>& names, int n);
int FreeHeapKB();
double DosFreeBytes();
void ShowTitle();
[[noreturn]] void ExitEditor();
