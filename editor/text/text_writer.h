// The writer of a whole text: the lines the overflow store holds ahead of
// memory, the lines in memory and the overflow lines after them, each in the
// text's own line ends. Two operations use it: the user's save of a file and
// the rewrite of the overflow file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "common/text_channel.h"
#include "editor/core/state.h"

// Under the text's own name the file written is the one the text was loaded
// from (f.Host). A directory, a device or a pipe is never replaced.
// Writes the whole text of f into target, in the form of its file (its line
// ends, its last line with or without one), without ever writing over the
// file it replaces: the text goes to a new file beside it, flushed to disk,
// and only then does the old file become the backup and the new one take
// its place. backup is the backup's name by the DOS rule (MakeBackupName
// for a DOS text), "" for none; any other text's backup is named after its
// host file (HostBackupPath). When the backup cannot be made,
// mayGoOnWithoutBackup asks: yes saves without one, no gives the save up.
// Failed after an alert, and given up, leave the files on disk as they were.
// TotalLines is not changed: it counts the overflow file's lines.
// The host path of the backup of a host file of a text that is no DOS text:
// its whole name and the backup extension in lower case ("README" gives
// "README.bck"), in the same directory.
std::string HostBackupPath(const std::string& hostPath);
enum class TextSave { Saved, Failed, GivenUp };
TextSave SaveTextAs(FileState& f, const std::string& target, const std::string& backup,
                    bool (*mayGoOnWithoutBackup)());
// Writes the lines that follow the lines in memory from in (the old overflow
// file, standing at the first of them) to out, changing them on the way;
// count grows by the lines written. True when they are all written; false
// when it failed or gave up (after WriteOk or DiscardOutput).
struct WriteRun;
using LinesAfterWriter = std::function<bool(TextChannel& in, TextChannel& out, int32_t& count, const WriteRun& run)>;
// Writes the whole text of f into the new overflow file newName, just
// created and held as next, and makes TotalLines its line count and
// LineIndex its index; the lines after memory go through after when given.
// False when it failed (after the "Caution" alert) or after gave up.
bool RewriteOverflowFile(FileState& f, const std::string& newName, const HeldFile& next,
                         const LinesAfterWriter* after = nullptr);

// Writes the whole text of f into the held file out (just created, named
// name), in the form of its file, without a word on the screen: the
// emergency save on the way out. False when it failed.
bool WriteTextQuietly(FileState& f, const std::string& name, const HeldFile& out);

// Each of the three writes leaves in f.UnsoundLines the lines it wrote that
// will not read back as they were written (a code 10 or 26 in them, or a CR
// at the end in the LF form).

// The steps of a write, by the digit the "Caution" alert names them with.
enum class WriteStep : char {
  OpenBefore = '0',     // opening the overflow file for the lines ahead of memory
  ReadBefore = '1',     // reading those lines
  WriteBefore = '2',    // writing them
  WriteMemory = '3',    // writing the lines in memory
  OpenAfter = '4',      // opening the overflow file for the lines after memory
  ReadAfter = '5',      // reading those lines
  WriteAfter = '6',     // writing them
  Flush = '7',          // flushing the output
  Close = '8',          // closing the output, or the new file taking the old one's place
  CloseOverflow = '9',  // closing the overflow file
};
// How the output of a write is opened, so that a failure throws away the
// right thing: a safe save of the user's file or a plain new file.
enum class WriteOutput { Safe, Plain };
// One write of a whole text: its output, whether a failure is told (not on
// the way out), and the lines it wrote that will not read back alike.
struct WriteRun {
  WriteOutput output;
  bool quiet = false;
  int64_t unsound = 0;
};

// Reads the pending I/O result after a step of the write: true when there
// is none; on an error shows the "Caution" alert (not in a quiet write),
// throws the output away and returns false.
bool WriteOk(const WriteRun& run, WriteStep step);
// Throws the output of the running write away without a word (the write was
// given up).
void DiscardOutput(const WriteRun& run);
