// Placeholders until the modules land; each module's file replaces its part.
#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/ioresult.h"
#include "common/terminal.h"

// dosname
std::string HostPath(const std::string& n) { return n; }
bool OtherDrive(const std::string&) { return false; }
std::string DosFromHostArg(const std::string& n) { return n; }
// The root keeps its backslash, since in DOS "C:" alone means the drive's current directory.
std::string DosCurrentDir() { return "C:\\"; }
bool DosChangeDir(const std::string&) { return false; }
std::string HostProgram(const std::string&) { return ""; }
// dosfile
void AssignText(TextChannel& ch, const std::string& n) { ch.name = n; }
// Error 2 is DOS's "file not found", which agrees with DosFileExists answering false for every
// name.
void ResetText(TextChannel&) { SetIoError(2); }
void RewriteText(TextChannel&) { SetIoError(5); }
void RewriteTextExclusive(TextChannel&) { SetIoError(5); }
// True from the start, so a loop that reads until the end stops at once; ReadTextLine would give
// it empty lines forever.
bool EofText(TextChannel&) { return true; }
void ReadTextLine(TextChannel&, std::string& l) { l.clear(); }
void WriteTextRaw(TextChannel&, const std::string&) {}
void WriteTextLine(TextChannel&, const std::string&) {}
void FlushText(TextChannel&, bool) {}
void CloseText(TextChannel&) {}
// Descriptor 0 counts as open; only a negative fd means closed.
bool IsOpen(const TextChannel& ch) { return ch.fd >= 0; }
void DosErase(const std::string&) {}
void DosRename(const std::string&, const std::string&) {}
bool DosFileExists(const std::string&) { return false; }
bool DosIsDirectory(const std::string&) { return false; }
