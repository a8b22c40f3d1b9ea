// The setup and utility menus and their option editors: each opens a small
// window that shows the current setting, asks until the answer is acceptable
// and stores it in the working copy. "Change heap size" changes the
// executable at once.
#pragma once
#include <cstdint>

void SETUP_MENU();
void UTILITY_MENU();
// A typed line's first 5 characters as an integer; 0 when they are not one.
int16_t GET_INTEGER();
void RIXFIX();
// The values last entered (COLUMNS, ROWS, ...) back to 0.
void ResetOptions();
