// Which host file a name meant. A text takes its file once, when it is
// loaded, and its saves go to that file: no later lookup of the name (a link
// or an entry of another case planted in between) can redirect them. A
// temporary file is held open from its creation to its deletion and is read
// and written only through that open file.
#pragma once
#include <cstdint>
#include <string>

#include "common/text_channel.h"

// What a host path is.
enum class HostKind { Missing, Regular, Directory, Special };  // Special: device, FIFO, socket
HostKind HostKindOf(const std::string& hostPath);
// The same for a DOS name (Missing when it cannot be mapped).
HostKind DosKindOf(const std::string& dosName);
// True when an entry of any kind holds the host path's name, a link that
// leads nowhere too (HostKindOf follows links).
bool HostNameTaken(const std::string& hostPath);

struct HostFileId {
  std::string takenAs;    // the DOS name it was taken for
  std::string path;       // absolute host path, fixed when the file was taken
  std::string dir;        // the absolute directory the name was taken in (beside the name)
  std::string entry;      // the name's own entry in dir, as the host spells it (a link's own name)
  uint64_t dev = 0, ino = 0;
  bool present = false;   // a file was there (dev and ino are its identity)
};

// The host file a DOS name names now: its absolute path (through any
// symbolic link to the file it names) and, when it exists, its identity.
// An empty path when the name cannot be mapped.
HostFileId TakeHostFile(const std::string& dosName);
// Opens the file of id for reading as a text: without blocking (a FIFO with
// no writer does not hang the open), and only when it is a regular file
// (anything else is refused with 5). The identity is taken from the file
// opened. Failures are left pending.
void ResetTextFile(TextChannel& ch, HostFileId& id);
// Takes the identity of the file at id's path again (after a save put a new
// file there).
void RetakeHostFile(HostFileId& id);
// True when the path now names the file of id (same device and inode).
bool StillSameFile(const HostFileId& id);

// A temporary file held open by the program.
struct HeldFile {
  int fd = -1;
  std::string path;  // absolute host path at creation
  uint64_t dev = 0, ino = 0;
  bool temporary = false;  // listed in the register of temporary files (RemoveStaleTempFiles)
};
inline bool IsHeld(const HeldFile& h) { return h.fd >= 0; }
// Creates a new temporary file for a DOS name: exclusively, never through a
// symbolic link, readable and writable by the owner only, opened for reading
// and writing, and listed in the register of this program's temporary files
// so that a later start can tell it from a stale one. False with the error
// pending (5 when the name is taken).
bool CreateHeldFile(HeldFile& held, const std::string& dosName);
// The same for a host path, not listed: a file made to be kept.
bool CreateHeldHostFile(HeldFile& held, const std::string& hostPath);
// Deletes the temporary files that programs killed without their clean-up
// (kill -9) left behind: those of registers that no running program holds
// locked, and only the very files (device and inode) each lists.
void RemoveStaleTempFiles();
// Opens a channel on the held file (a descriptor of its own that the channel
// closes), at the file's start. A held file is the programs' own store, never
// a text file from outside: read back, every byte is data, a Ctrl-Z too.
void OpenHeldText(TextChannel& ch, const HeldFile& held, bool writing);
// Takes a temporary file off the register while it stays open (a crash
// journal needs it to outlive a crash: no later start may take it for
// stale), and puts it back on.
void UnlistHeldFile(HeldFile& held);
void ListHeldFile(HeldFile& held);
// Closes the held file and leaves it on disk and in the register (the
// program ends and the next start decides: a crash journal may need it).
void AbandonHeldFile(HeldFile& held);
// Flushes the held file to disk; false when that failed.
bool SyncHeldFile(const HeldFile& held);
// Takes over a temporary file that an earlier run of the program made and
// a crash journal kept: the file at hostPath, only when it is the very file
// (device and inode) and the user's own, held and listed as this program's.
// False when it is not there as it was.
bool AdoptHeldFile(HeldFile& held, const std::string& hostPath, uint64_t dev, uint64_t ino);
// Opens the file at hostPath for reading only when it is the user's own
// regular file and its name no symbolic link (a file another user planted in
// a shared directory, or a link there, is refused); with ownerOnly, also
// only when no one else may read or write it. Not listed. False when not so.
bool OpenOwnFile(HeldFile& held, const std::string& hostPath, bool ownerOnly);
// Bytes in the held file now; -1 when unknown.
int64_t HeldFileSize(const HeldFile& held);
// Raw transfers of n bytes at offset in the held file (the swap file's
// image), whole, through the file layer's movers: faults a test injects and
// the work meter see them as they see a text channel's. False on any failure
// or a short transfer; nothing is left pending.
bool WriteHeldAt(const HeldFile& held, uint64_t offset, const uint8_t* buf, size_t n);
bool ReadHeldAt(const HeldFile& held, uint64_t offset, uint8_t* buf, size_t n);
// Closes the held file and removes its name, but only while the name still
// names this file; nothing is left pending when it is gone already.
void DeleteHeldFile(HeldFile& held);
// Closes the held file and keeps it on disk, taken off the register (a file
// kept for the user).
void ReleaseHeldFile(HeldFile& held);
