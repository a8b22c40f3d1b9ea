// Loading a file and the file-name dialog.
#pragma once
#include <string>

#include "editor/files/file_name.h"

// Asks for (or takes from the command line) a name and loads it into the
// active window; false when the user cancelled and the previous text is back.
bool EnterFileName();
// Reads the file FileName into a fresh chain of the active file.
void LoadFile();
// Stores LineBuffer as LastLine's text (tabs expanded, cut to MaxLineLen);
// returns true when it was cut.
bool StoreLine();
