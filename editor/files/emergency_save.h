// The emergency save: when SIGTERM or SIGHUP ends the editor (the terminal
// went away, the system is shutting down), every text with unsaved changes
// is written whole to a new file with the extension "SAV", never over the
// user's file: beside its file, or where that cannot be, in the temporary
// directory ($TMPDIR, else /tmp), then in the home directory. The closing
// text says where each went, in full. A copy away from its file gets a
// record beside it (the copy's name and ".id", owner-only) that names the
// file it belongs to, so that the next start can offer it for that file and
// for no other of the same name.
#pragma once
#include <string>
#include <vector>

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
// The places a copy of the text of hostPath may be in, in the order they
// are tried: its directory, the temporary directory, the home directory.
std::vector<std::string> EmergencyPlaces(const std::string& hostPath);
// True when copyPath (in one of those places) is an emergency copy of the
// file hostPath: the user's own regular file, named by no link, and away from
// its file with an owner-only record that names hostPath (the same device
// and inode while both the file then and now exist) and this very copy.
bool IsEmergencyCopyOf(const std::string& copyPath, const std::string& hostPath);
// Deletes an emergency copy and its record, where they are still the
// user's own files.
void RemoveEmergencyCopy(const std::string& copyPath);
