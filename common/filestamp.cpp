/*
 * Takes stamps of files through stat and compares them field by field, and tells from a text
 * channel's buffer, or else from its file's size, whether bytes follow a Ctrl-Z.
 */
#include "common/filestamp.h"

#include <sys/stat.h>

#include "common/dosname.h"

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.exists = true;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<uint64_t>(st.st_size);
  s.changedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.statusNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

}  // namespace

FileStamp HostFileStamp(const std::string& hostPath) {
  struct stat st;
  // Any stat failure, not just a missing file, gives the default stamp, so two failed lookups
  // compare equal in SameStamp.
  if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0) return FileStamp{};
  return StampOf(st);
}

FileStamp DosFileStamp(const std::string& dosName) { return HostFileStamp(HostPath(dosName)); }

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.changedNs == b.changedNs && a.statusNs == b.statusNs;
}

bool TextStopsBeforeFileEnd(const TextChannel& ch) {
  // The position is checked against len before buf is read; with nothing left in the buffer the
  // answer is false.
  if (ch.fd < 0 || ch.writing || ch.pos >= ch.len || ch.buf[ch.pos] != 26) return false;
  if (ch.pos + 1 < ch.len) return true;
  // The Ctrl-Z is the last byte buffered: the file's size tells whether more follow.
  struct stat st;
  // With base and shrunk 0 and pos 9, a size of 10 gives false and 11 gives true.
  return fstat(ch.fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > ch.base + ch.pos + 1 + ch.shrunk;
}
