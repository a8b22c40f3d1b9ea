// The check after file operations and the texts of I/O errors.
#pragma once
#include <string>

// Mode 1: drop the pending result. Mode 0: a pending error ends the program
// with its text on a cleared screen and the error number as exit code.
void CheckIO(int mode);
// The last result read by CheckIO.
int LastIoResult();
// The text for an error number.
std::string IoErrorText(int code);
