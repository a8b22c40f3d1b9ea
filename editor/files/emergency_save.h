// The emergency save: when SIGTERM or SIGHUP ends the editor (the terminal
// went away, the system is shutting down), every text with unsaved changes
// is written whole to a new file with the extension "SAV", never over the
// user's file: beside its file, or where that cannot be, in the temporary
// directory ($TMPDIR, else /tmp), then in the home directory. The closing
// text says where each went, in full.
#pragma once
#include <string>

#include "editor/core/state.h"

// The exit hook: does the above when the program ends by a signal, nothing
// otherwise. It must run before the overflow files are deleted.
void EmergencySave();
// The name of the file a text's changes go to, in the directory of
// hostPath: for a DOS text (CR LF) the last component up to its first "."
// and ".sav" (NOTES.DOC gives notes.sav), for any other text the whole name
// and ".sav" (foo.c gives foo.c.sav); ".sa1" .. ".sa9", ".s10" .. ".s99"
// when taken.
std::string EmergencyName(const std::string& hostPath, LineEnds ends, int attempt);
