// The emergency save: when SIGTERM or SIGHUP ends the editor (the terminal
// went away, the system is shutting down), every text with unsaved changes
// is written whole, beside its file, to a new file of the same name with the
// extension "SAV", never over the user's file. The closing text says where
// each went.
#pragma once
#include <string>

// The exit hook: does the above when the program ends by a signal, nothing
// otherwise. It must run before the overflow files are deleted.
void EmergencySave();
// The name of the file a text's changes go to: the last component of the
// text's host file up to its first ".", then ".sav" (".sa1" .. ".sa9",
// ".s10" .. ".s99" when taken), in the same directory.
std::string EmergencyName(const std::string& hostPath, int attempt);
