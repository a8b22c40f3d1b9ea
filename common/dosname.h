// DOS file names over the host file system. Drive C is the host's file system:
// "C:\" and a leading "\" are "/"; other names are relative to the current
// directory. Components match existing entries case-insensitively (an exact
// match first); a component that matches nothing is taken in lower case.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Names the programs build are at most this long (a counted string of 64).
constexpr size_t DosNameMax = 64;
// Names the user gives (command line, prompts) may be as long as the host
// takes a path: PATH_MAX less its terminating NUL.
constexpr size_t HostNameMax = 4095;
// The error left pending when a name carries a drive other than C. DOS's own
// handle calls report a missing drive as "path not found", and that is a
// number the editor's error texts know.
constexpr int DosInvalidDriveError = 3;

// The host path for a DOS name; "" when the name is empty or names another
// drive (the operation that needed the path then leaves the error pending).
std::string HostPath(const std::string& dosName);
// True when the name carries a drive other than C.
bool OtherDrive(const std::string& dosName);
// A command-line file name in host syntax given to the editor: "/" become "\".
std::string DosFromHostArg(const std::string& hostName);
// An absolute host path in DOS form: "/home/ann/a.txt" is "C:\\HOME\\ANN\\A.TXT".
std::string DosFromHostPath(const std::string& hostPath);
// The current directory in DOS form: "/home/ann" is "C:\HOME\ANN", "/" is "C:\".
std::string DosCurrentDir();
// True when new files can be made in the current directory.
bool DosCurrentDirWritable();
// The directory for temporary files that the current directory cannot take:
// $TMPDIR when it names a directory by an absolute path, else /tmp; in DOS
// form.
std::string DosTempDir();
// The same in host form ("/tmp"), and the user's home directory ($HOME when
// it names a directory by an absolute path, else "").
std::string HostTempDir();
std::string HostHomeDir();
// Changes the current directory (a drive letter in front is allowed);
// false on failure (the pending result is set).
bool DosChangeDir(const std::string& dosDir);
// The rule that a DOS program name ending in ".EXE" (in any case) also finds
// the host program of the same name without the extension: dosName when
// found(dosName), else that name without ".EXE" when found(it); "" when
// neither. What counts as found is the caller's: any entry for a command,
// a runnable program for the customizer.
std::string ProgramDosName(const std::string& dosName, bool (*found)(const std::string& dosName));
// True when the DOS name is a regular file the host can run.
bool IsRunnableProgram(const std::string& dosName);
// The host path of the program a DOS name finds by the ".EXE" rule, a
// runnable file; "" when there is none.
std::string HostProgram(const std::string& dosName);
// A name the program built, made to fit DosNameMax: a longer absolute name is
// given relative to the current directory instead ("..\" where it lies
// elsewhere). Never cut: when even that is too long, the relative form is
// returned, since the host can still open it.
std::string ShortestDosName(const std::string& dosName);

// Directory listing by DOS mask (find first / find next).
constexpr uint8_t DosAttrReadOnly = 0x01;
constexpr uint8_t DosAttrHidden = 0x02;
constexpr uint8_t DosAttrSystem = 0x04;
constexpr uint8_t DosAttrDirectory = 0x10;
constexpr uint8_t DosAttrArchive = 0x20;
// Host names longer than a directory entry holds are not listed.
constexpr size_t DosEntryNameMax = 15;

struct DosDirEntry {
  std::string name;   // upper case, at most DosEntryNameMax characters
  uint8_t attr = 0;   // DosAttr* flags
  uint32_t time = 0;  // packed: date in the high word, time of day in the low
  uint64_t size = 0;  // bytes
  int64_t mtime = 0;  // the host's modification time, seconds since 1970
};

struct DosFind {
  std::vector<DosDirEntry> found;  // the matches, in the host's order
  size_t next = 0;                 // the one DosFindNext gives
};

// True when a name matches a DOS mask: name and extension are matched apart,
// "?" takes one character or none at the end of its part, "*" the rest of its
// part, letters without regard to case ("*.*" matches "README").
bool DosMaskMatch(const std::string& mask, const std::string& name);
// Finds the first entry matching mask (which may carry a drive and a
// directory). Normal and read-only files are always listed; hidden, system and
// directory entries only when their flag is in attrs. False when nothing
// matches (the pending result is then 2, 3 for a missing directory or the
// invalid-drive error).
bool DosFindFirst(const std::string& mask, uint8_t attrs, DosFind& find, DosDirEntry& entry);
// The next match; false when none is left (nothing is left pending).
bool DosFindNext(DosFind& find, DosDirEntry& entry);

// Packs a host time into the DOS form (years before 1980 become 1980-01-01).
uint32_t PackDosTime(int64_t unixSeconds);
struct DosDateTime {
  int year, month, day, hour, minute, second;
};
DosDateTime UnpackDosTime(uint32_t packed);
// A host time as the local date and time, for dates the packed form cannot hold.
DosDateTime LocalDateTime(int64_t unixSeconds);
