// The editor's executable as the customizer reads and changes it: the
// configuration block found by its start marker, the 52 parameter words after
// the key map, and the marked heap-size field. A change goes to a new file
// beside the program, which replaces the old one only once it is complete on
// disk, with the old one's permissions. Only when the program's directory
// takes no new file (the program writable, its directory not) are the
// changed bytes alone written into the program itself.
#pragma once
#include <cstdint>
#include <string>

#include "config/config_block.h"

enum class ExeResult {
  Done,
  DoneInPlace,  // done, written into the program itself: its directory takes no new file
  NotOpened,  // the file cannot be opened for reading and writing
  NotFound,   // no (whole) block, or no heap-size field, after the start offset
  NotWritten  // the changed file could not be written; the old one is as it was
};

// The DOS name under which a program named by the user is opened: the name
// itself, or, for a name ending in ".EXE" that names no file, the host
// program of the same name without the extension.
std::string ExeOpenName(const std::string& dosName);

// What the user is told of a change made in place.
constexpr const char* InPlaceNote = " Directory not writable: written into the program in place.";

// Reads the 52 parameter words of the block found from offset skip on.
ExeResult ReadParameterWords(const std::string& dosName, uint32_t skip, int16_t words[ParamCount]);
// Writes the 52 words over those of the block found from offset skip on;
// every other byte of the file stays as it is.
ExeResult WriteParameterWords(const std::string& dosName, uint32_t skip, const int16_t words[ParamCount]);
// The heap size in 4 KB blocks held by the marked field found from skip on.
ExeResult ReadHeapBlocks(const std::string& dosName, uint32_t skip, uint16_t& blocks);
// Writes a new heap size into that field; nothing else changes.
ExeResult WriteHeapBlocks(const std::string& dosName, uint32_t skip, uint16_t blocks);

// True when the file can be opened for reading and the user may write it.
bool CanOpenForUpdate(const std::string& dosName);
// Copies a file as the backup: the bytes, then zero bytes up to the next
// multiple of 128, moved 25600 bytes at a time, into a new file beside the
// backup's name that takes the name's place once complete (whatever stood
// there, a read-only file or a link, is replaced; the file a link names is
// never written). The copy runs as the program does. False, with nothing
// changed, when any read or write failed, when the name cannot be replaced
// (another user's entry in a shared directory), and when the two names are
// one file.
bool CopyWithPadding(const std::string& from, const std::string& to);
