// The one-line input field of the message row.
#pragma once
#include <cstdint>
#include <string>

// Returns the answer: the typed text on Enter, the one character 27 on Esc,
// the one character 18 on F10.
std::string InputLine(const std::string& prompt, const std::string& proposed, int col, int row, int maxLen,
                      uint8_t attr);
