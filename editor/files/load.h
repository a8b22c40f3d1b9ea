// Loading a file and the file-name dialog.
#pragma once
#include <string>

// Asks for (or takes from the command line) a name and loads it into the
// active window; false when the user cancelled and the previous text is back.
bool EnterFileName();
void LoadFile();
// Stores LineBuffer as LastLine's text (tabs expanded, cut to MaxLineLen);
// returns true when it was cut.
bool StoreLine();
// Expands the tabs of LineBuffer; the position of a tab left, 0 if none.
int ExpandTabs();
bool ValidFileName(const std::string& name);
// The backup name for a file name.
std::string MakeBackupName(const std::string& fileName);
