// DOS file names over the host file system. Drive C is the host's file system:
// "C:\" and a leading "\" are "/"; other names are relative to the current
// directory. Components match existing entries case-insensitively (an exact
// match first); a component that matches nothing is taken in lower case.
#pragma once
#include <string>

// The host path for a DOS name; "" when the name names another drive
// (the pending result is then 15, invalid drive... set by the caller's
// operation).
std::string HostPath(const std::string& dosName);
// True when the name carries a drive other than C.
bool OtherDrive(const std::string& dosName);
// A command-line file name in host syntax given to the editor: "/" become "\".
std::string DosFromHostArg(const std::string& hostName);
// The current directory in DOS form: "/home/ann" is "C:\HOME\ANN", "/" is "C:\".
std::string DosCurrentDir();
// Changes the current directory (a drive letter in front is allowed);
// false on failure (the pending result is set).
bool DosChangeDir(const std::string& dosDir);
// A DOS program name ending in ".EXE" also finds the host program of the same
// name without the extension; "" when neither exists.
std::string HostProgram(const std::string& dosName);
