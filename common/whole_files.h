// Whole-file operations on DOS names. Failures are left as the pending I/O
// result.
#pragma once
#include <cstdint>
#include <string>

void DosErase(const std::string& dosName);
// Fails with 5 when a file named `to` exists, as DOS does.
void DosRename(const std::string& from, const std::string& to);
// True when the name is an existing entry that is not a directory.
bool DosFileExists(const std::string& dosName);
// True when the name is a symbolic link (whatever it points at, if anything).
bool DosIsLink(const std::string& dosName);
// True when the name is an existing directory.
bool DosIsDirectory(const std::string& dosName);
// True when both names are one existing file (a link, another spelling).
bool DosSameFile(const std::string& a, const std::string& b);
// Free bytes on the drive of a DOS name (its directory); -1 when unknown.
int64_t DosDiskFree(const std::string& dosName);

