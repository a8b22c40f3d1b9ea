// Temporary files of the programs (the swap file): created new and
// exclusively, no symbolic link followed, readable and writable by the owner
// only. A name that is taken gives another name.
#pragma once
#include <string>

// Creates a file for the DOS name in the current directory, or, when the
// directory cannot take it, in $TMPDIR (else /tmp). A taken name becomes
// NAME1.EXT, NAME2.EXT, ... Returns the open descriptor (closed on exec)
// and the absolute host path of the file made, or -1 with the DOS error number of
// the last failure pending.
int CreateTempFile(const std::string& dosName, std::string& hostPath);
