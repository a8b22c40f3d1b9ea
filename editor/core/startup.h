// Start-up of the editor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The conversion of command-line numbers: leading blanks, an optional sign,
// an optional "$" for hexadecimal digits; false for anything else and for an
// empty text.
bool ConvertNumber(const std::string& text, int32_t& value);
// What is wrong with the command-line parameters, said before the terminal is
// touched (the program then ends with the usage and exit code 2): a line
// budget that is not a whole number from 0 up. "" when it is fine. The line length has its own message on the screen.
std::string CommandLineProblem(const std::vector<std::string>& args);
// Builds the 241-character ruler.
std::string BuildRuler();
// Runs start-up with the command-line parameters (args[0] is the first
// parameter, not the program) and then the main loop, the first file shown
// from line startLine when it is above 0; returns only in tests.
void StartEditor(const std::vector<std::string>& args, int64_t startLine = 0);
// Puts every value that lives between commands back to its start-up value:
// the editor's state (both files empty, their lines given back, both windows
// the full editing area, no block, no search, no line budget), the screen
// layer's values, the swap state, the working settings from the
// configuration block, a fresh heap of the configured size and the
// saved-screen stack with its reserve. Start-up begins with it; so does
// every test.
void ResetEditor();
// Gives back the line budget's blocks (they are held until the program ends;
// a test that started the editor calls this when it is done).
void ReleaseLineBudget();
