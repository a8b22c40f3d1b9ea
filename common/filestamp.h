// What a file on disk is at a moment (its identity, size and times of last
// change), so that the editor can tell whether a file changed behind it, and
// whether a text channel stopped at a Ctrl-Z before its file ended.
#pragma once
#include <cstdint>
#include <string>

#include "common/text_channel.h"

struct FileStamp {
  bool exists = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t changedNs = 0;  // time of the last change of the contents, in ns
  // Time of the last change of the inode, in ns: a write sets it, and unlike
  // the time of the contents no program can set it back (touch -r, a copy
  // that keeps times), so a rewrite of the same size is still seen.
  int64_t statusNs = 0;
};

// The stamp of the file a host path names now (exists false when none).
FileStamp HostFileStamp(const std::string& hostPath);
// The same for a DOS name.
FileStamp DosFileStamp(const std::string& dosName);
// True when both stamps describe the same contents of the same file.
bool SameStamp(const FileStamp& a, const FileStamp& b);

// Reading: true when the channel stands at a Ctrl-Z that more bytes of its
// file follow (the text read ends there though the file goes on).
bool TextStopsBeforeFileEnd(const TextChannel& ch);
