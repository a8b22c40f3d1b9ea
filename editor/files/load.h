// Loading a file and the file-name dialog.
#pragma once
#include <string>

// Asks for (or takes from the command line) a name and loads it into the
// active window; false when the user cancelled and the previous text is back.
bool EnterFileName();
// Reads the file FileName into a fresh chain of the active file.
void LoadFile();
// Stores LineBuffer as LastLine's text (tabs expanded, cut to MaxLineLen);
// returns true when it was cut.
bool StoreLine();
bool ValidFileName(const std::string& name);
// The backup name for a file name.
std::string MakeBackupName(const std::string& fileName);
// The dialog's reading of an answer: a drive gets its root ("a:x" becomes
// "a:\x"), and dirMask becomes the drive or directory part, upper case.
void TakeDirMask(std::string& fileName, std::string& dirMask);
// Letters a..z of a name in upper case.
std::string UpperCaseName(std::string s);
