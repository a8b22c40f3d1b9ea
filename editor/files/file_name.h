// The rules for the names the editor accepts and derives: valid names, the
// backup name of a file, the directory mask and names in upper case.
#pragma once
#include <string>

#include "editor/core/state.h"

// True when the host can hold the name (the drive rule kept).
bool ValidFileName(const std::string& name);
// The backup name for a file name, never cut, beside the file: for a DOS
// text (CR LF) its last component up to the first "." and the backup
// extension (NOTES.DOC gives NOTES.BCK); for any other text the whole name
// and the extension (FOO.C gives FOO.C.BCK), so that foo.c and foo.h keep
// backups of their own.
std::string MakeBackupName(const std::string& fileName, LineEnds ends);
// The dialog's reading of an answer: a drive gets its root ("a:x" becomes
// "a:\x"), and dirMask becomes the drive or directory part, upper case.
void TakeDirMask(std::string& fileName, std::string& dirMask);
// Letters a..z of a name in upper case.
std::string UpperCaseName(std::string s);
