// The crash journal's file: what it takes to rebuild a text with unsaved
// changes, kept on disk so that a kill, a crash or a power cut loses no more
// than the last moments of work. The file lives in the user's state
// directory, is made exclusively and readable by its owner only, and holds
// records, each with its own checksum: one head (the owner's process and the
// text's host file), then states, the last complete one of which is what a
// later start offers back. A record is complete on disk (flushed with fsync)
// before it counts; a write cut short leaves a torn tail that a reader stops
// at, so the last complete state stays readable. The owner holds the file
// locked for as long as it runs, so that another start can tell a running
// editor's journal from one left behind. The states themselves are the
// editor's: to this layer they are bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct JournalFile {
  int fd = -1;              // open and locked while the journal lives
  std::string path;         // its host path in the journal directory
  std::string textPath;     // the host file of the text it is the journal of
  uint64_t size = 0;        // bytes of complete records: what a reader takes
  uint64_t stateBytes = 0;  // size of the last state record (when to compact)
};
inline bool IsJournalOpen(const JournalFile& j) { return j.fd >= 0; }

// The journal directory: $XDG_STATE_HOME/rix24, else ~/.local/state/rix24,
// else a directory of the user's own in $TMPDIR (else /tmp); made (mode
// 0700) when missing. Only a directory of this user that no one else may
// write is taken. "" when there is none; why is then in *why.
std::string JournalDirectory(std::string* why = nullptr);

// Creates a new journal for the text whose host file is textPath and locks
// it; false when it could not be made (the directory, the disk), nothing
// left behind.
bool CreateJournal(JournalFile& j, const std::string& textPath);
// A file that a state needs besides the journal (a text's overflow file): a
// file that the removal of stale temporary files spares while a journal of
// a program no longer running names it.
struct JournalKeptFile {
  std::string path;  // "" when none
  uint64_t dev = 0, ino = 0;
};
// Appends one state (stamped with the time now) and flushes it to disk. A
// journal that has grown well past its last state is first written anew
// (head and this state in a new file that then takes the old one's place),
// so that it stays small. False when the state could not be made durable:
// the journal then still holds its previous state, complete.
bool AppendJournalState(JournalFile& j, const std::string& state, const JournalKeptFile& kept = {});
// Closes the journal and deletes it.
void DeleteJournal(JournalFile& j);
// Closes the journal and leaves it on disk (the program ends without its
// text saved: the next start offers it back).
void CloseJournalKept(JournalFile& j);

// A journal found on disk for a text.
struct FoundJournal {
  std::string path;
  std::string textPath;       // the host file of its text
  int pid = 0;                // the process that wrote it
  bool ownerRunning = false;  // that process still holds it
  int64_t stateTime = 0;      // when its last state was written (seconds since 1970)
  std::string state;          // its last complete state ("" when it holds none)
  JournalKeptFile kept;       // the file that state needs besides the journal
};
// The journals for the text whose host file is textPath but those this
// process holds, newest state first; those without a complete state are
// left out.
std::vector<FoundJournal> JournalsFor(const std::string& textPath);
// The local time of day of a moment (seconds since 1970) as "14:02".
std::string ClockTextOf(int64_t seconds);
// Reads a journal file: its last complete state; false when it holds none.
bool ReadJournal(const std::string& path, FoundJournal& out);
// Deletes a found journal of a process no longer running (its lock free),
// and the file its state kept.
void RemoveFoundJournal(const FoundJournal& j);
// True when a journal of a program no longer running keeps the file
// (device and inode).
bool KeptByDeadJournal(uint64_t dev, uint64_t ino);
