// The check after file operations and the texts of I/O errors.
#pragma once
#include <string>

// What CheckIO does with the pending result: Drop reads and forgets it (the
// caller reports the failure itself); EndOnError ends the program on an
// error, with its text on a cleared screen and the error number as exit code.
enum class IoCheck { Drop, EndOnError };
void CheckIO(IoCheck check);
// EndOnError for an operation on the file name: the error's text has the
// name under it, so that the user learns which file could not be made.
void CheckIONaming(const std::string& name);
// The last result read by CheckIO.
int LastIoResult();
// The text for an error number.
std::string IoErrorText(int code);
