// The rules for the names the editor accepts and derives: valid names, the
// backup name of a file, the directory mask and names in upper case.
#pragma once
#include <string>

// True when the host can hold the name (the drive rule kept).
bool ValidFileName(const std::string& name);
// The backup name for a file name: beside the file, after its last
// component up to the first ".", never cut.
std::string MakeBackupName(const std::string& fileName);
// The dialog's reading of an answer: a drive gets its root ("a:x" becomes
// "a:\x"), and dirMask becomes the drive or directory part, upper case.
void TakeDirMask(std::string& fileName, std::string& dirMask);
// Letters a..z of a name in upper case.
std::string UpperCaseName(std::string s);
