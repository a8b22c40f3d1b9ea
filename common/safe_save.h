// Safe saving over a channel: the new text goes to a new file beside the
// user's file, and only a complete, flushed file takes the user's file's place.
#pragma once
#include <string>

#include "common/text_channel.h"

// Safe saving: the text for dosName goes to a new file in the same directory
// (created exclusively, owner-only); the user's file is untouched until
// CommitSafeSave.
void BeginSafeSave(TextChannel& ch, const std::string& dosName);
// Flushes the new file to disk, gives it the permission bits of the file it
// replaces (0666 less the umask for a new file), then, when the target exists
// and backupDosName is not empty, makes the old file the backup (an older
// backup is replaced; a backup that cannot be made is no error, as a rename
// of the old file never was) and puts the new file in the target's place.
// A failure at any step, or an earlier write failure on the channel, leaves
// the user's file as it was, deletes the new file and leaves the error pending.
void CommitSafeSave(TextChannel& ch, const std::string& dosName, const std::string& backupDosName);
// Closes the channel and deletes the new file; errors are not reported.
void AbortSafeSave(TextChannel& ch);

