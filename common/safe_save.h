// Safe saving over a channel: the new text goes to a new file beside the
// user's file, and only a complete, flushed file takes the user's file's place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text_channel.h"

// Safe saving: the text for dosName goes to a new file in the same directory
// (created exclusively, owner-only); the user's file is untouched until
// CommitSafeSave.
void BeginSafeSave(TextChannel& ch, const std::string& dosName);
// The same for a host file already taken (the text's own file): no lookup of
// the name is made. A target that exists and is not a regular file (a
// directory, a device, a pipe) is refused with 5; it is never renamed away.
// A directory that takes no new file (the user may not write it) fails the
// save, or, for a file in it that the user may write, has the new file made
// in the temporary directory ($TMPDIR, else /tmp): the commit then writes the
// new text into the file itself, after a copy as its backup where one can be
// made.
enum class WhenDirRefuses { Fail, WriteIntoFile };
void BeginSafeSaveAt(TextChannel& ch, const std::string& dosName, const std::string& hostPath,
                     WhenDirRefuses refused = WhenDirRefuses::Fail);
// Flushes the new file to disk, gives it the permission bits, and the owner
// and group where the program may, of the file it replaces (0666 less the
// umask for a new file), then, when the target exists
// and backupDosName is not empty, makes the old file the backup (an older
// backup is replaced) and puts the new file in the target's place.
// A failure at any step, or an earlier write failure on the channel, leaves
// the user's file as it was, deletes the new file and leaves the error pending.
// A backup that cannot be made (an entry of that name the user may not
// replace, such as another user's link in a sticky directory; a directory;
// a directory that takes no new name) stops the commit before anything is
// replaced: nothing is left pending, the new file stays for another commit
// without a backup (or AbortSafeSave), and the old backup is as it was.
// What becomes of a target with more than one name (hard links): replaced
// like any other (its other names keep the old text; right for a program
// file), or written in place after its backup (a copy) is made, so that its
// other names see the new text (right for a user's text). WriteInPlace also
// writes into a file whose entry the user may not replace (another user's
// file in a sticky directory).
enum class LinkedTarget { Replace, WriteInPlace };
enum class CommitEnd { Done, Failed, NoBackup };
CommitEnd CommitSafeSave(TextChannel& ch, const std::string& dosName, const std::string& backupDosName,
                         LinkedTarget linked = LinkedTarget::Replace);
// The same with the backup named by its host path ("" for none).
CommitEnd CommitSafeSaveWithBackupAt(TextChannel& ch, const std::string& dosName, const std::string& backupHostPath,
                                     LinkedTarget linked = LinkedTarget::Replace);
// Closes the channel and deletes the new file; errors are not reported.
void AbortSafeSave(TextChannel& ch);

// Safe saving of a copy (the backup of a program) under a name that another
// user may have planted in a shared directory: the new file is made beside
// it as for BeginSafeSave, but a symbolic link at the name is never
// followed: CommitSafeCopy renames the new file over the entry itself, so
// the file a link names is never touched. The copy gets the read, write and
// run bits of the file open on source and stays the user's own. An entry
// that is a directory, a device or a pipe is refused with 5.
void BeginSafeCopy(TextChannel& ch, const std::string& dosName, const TextChannel& source);
// The one change made in a file itself, for a program whose directory takes
// no new file (so no safe save can be made there): n bytes at offset of the
// very file open for reading on source (opened anew by its name for writing;
// refused with 5 when the name now names another file, or when the bytes
// would not lie inside it), flushed to disk. Nothing else of the file is
// written. When the write or the flush fails, old (the bytes that stood
// there) is written back, so that the file is as it was, and the error is
// left pending.
void PatchInPlace(const TextChannel& source, uint64_t offset, const uint8_t* bytes, const uint8_t* old,
                  size_t n);

// Flushes the copy to disk and puts it in the name's place; a failure (an
// entry this user may not replace, say) deletes the new file and leaves the
// error pending.
void CommitSafeCopy(TextChannel& ch);

// Deletes the new files of safe saves in a host directory that a killed
// editor left behind (their lock is free); never one of a running editor.
void RemoveStaleSaveFiles(const std::string& hostDir);
