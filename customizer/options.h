// The setup and utility menus and their option editors: each opens a small
// window that shows the current setting, asks until the answer is acceptable
// and stores it in the working copy. "Change heap size" changes the
// executable at once.
#pragma once
#include <cstdint>

void SetupMenu();    // SETUP_MENU
void UtilityMenu();  // UTILITY_MENU
// A typed line's first 5 characters as an integer; 0 when they are not one
// (GET_INTEGER).
int16_t GetInteger();
// "Change heap size": the heap-size field of the program, at once (RIXFIX).
void ChangeHeapSize();
// The values last entered (Columns, Rows, ...) back to 0.
void ResetOptions();
