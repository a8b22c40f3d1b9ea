// The crash journal's file: checksummed records, flushed to disk, locked by
// the running owner.
#include "common/journal_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/free_name.h"
#include "common/host_file.h"

namespace {

// A record: magic, kind, payload length, the payload, then the CRC-32 of
// kind, length and payload. A reader takes records while each is whole and
// its checksum holds.
constexpr uint32_t RecordMagic = 0x4C4E4A52;  // "RJNL"
constexpr uint8_t HeadRecord = 1, StateRecord = 2;
constexpr size_t FrameHead = 16;  // magic 4, kind 1, pad 3, length 8
constexpr size_t FrameTail = 4;   // checksum
// A journal is written anew once it holds more than this many times its last
// state (and at least CompactFloor bytes).
constexpr uint64_t CompactFactor = 4, CompactFloor = 256 * 1024;

// One journal of this process per text at a time; the counter keeps two
// texts of one file (both windows) apart.
int NextSerial = 1;

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint64_t GetU(const std::string& s, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

std::string Frame(uint8_t kind, const std::string& payload) {
  std::string f;
  f.reserve(FrameHead + payload.size() + FrameTail);
  PutU32(f, RecordMagic);
  f.push_back(static_cast<char>(kind));
  f.append(3, '\0');
  PutU64(f, payload.size());
  f += payload;
  const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(f.data()) + 4, f.size() - 4);
  PutU32(f, crc);
  return f;
}

// Writes all of s at the descriptor's position through the file layer's
// calls (so that a test can make them fail); false on any failure.
bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t w = HostCalls.write(fd, s.data() + done, s.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

bool SyncDir(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = HostCalls.fsync(fd) == 0;
  close(fd);
  return ok;
}

// Makes dir (and its missing parents) with mode 0700; true when it is then
// a directory of this user that no one else may write.
bool MakePrivateDir(const std::string& dir) {
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
    mkdir(part.c_str(), 0700);
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 022) == 0;
}

bool Absolute(const char* s) { return s && s[0] == '/'; }

std::string Hex64(uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 15];
  return s;
}

// The stem every journal of a text begins with: a hash of its host path
// (a path can be longer than a file name may be).
std::string StemFor(const std::string& textPath) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : textPath) h = (h ^ c) * 1099511628211ull;
  return Hex64(h) + "-";
}

std::string HeadPayload(const std::string& textPath) {
  std::string p;
  PutU32(p, static_cast<uint32_t>(getpid()));
  p += textPath;
  return p;
}

std::string StatePayload(const std::string& state, const JournalKeptFile& kept) {
  std::string p;
  PutU64(p, static_cast<uint64_t>(std::time(nullptr)));
  PutU64(p, kept.dev);
  PutU64(p, kept.ino);
  PutU32(p, static_cast<uint32_t>(kept.path.size()));
  p += kept.path;
  p += state;
  return p;
}

// A new file for the journal at path, exclusive, owner-only, locked.
int CreateLocked(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    unlink(path.c_str());
    return -1;
  }
  return fd;
}

// The journal written anew: head and state in a new file that then takes
// the old one's place. A crash before the rename leaves the old journal
// whole (and a stray new file, which a later listing removes).
bool Compact(JournalFile& j, const std::string& frame) {
  const std::string tmp = j.path + ".new";
  unlink(tmp.c_str());  // a stray one of a start that crashed while compacting
  const int fd = CreateLocked(tmp);
  if (fd < 0) return false;
  const std::string head = Frame(HeadRecord, HeadPayload(j.textPath));
  if (!WriteAll(fd, head + frame) || HostCalls.fsync(fd) != 0 || rename(tmp.c_str(), j.path.c_str()) != 0) {
    close(fd);
    unlink(tmp.c_str());
    return false;
  }
  SyncDir(HostParentDir(j.path));
  close(j.fd);
  j.fd = fd;
  j.size = head.size() + frame.size();
  j.stateBytes = frame.size();
  return true;
}

// The complete records of a journal's bytes: the head's pid and text path,
// and the last state's time and bytes.
bool Parse(const std::string& bytes, FoundJournal& out, bool& hasState) {
  size_t at = 0;
  bool head = false;
  hasState = false;
  while (bytes.size() - at >= FrameHead + FrameTail) {
    if (GetU(bytes, at, 4) != RecordMagic) break;
    const uint8_t kind = static_cast<uint8_t>(bytes[at + 4]);
    const uint64_t len = GetU(bytes, at + 8, 8);
    if (len > bytes.size() - at - FrameHead - FrameTail) break;  // torn: the write was cut short
    const size_t end = at + FrameHead + static_cast<size_t>(len);
    const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(bytes.data()) + at + 4, end - at - 4);
    if (crc != GetU(bytes, end, 4)) break;
    const size_t p = at + FrameHead;
    if (kind == HeadRecord && !head && len >= 4) {
      head = true;
      out.pid = static_cast<int>(GetU(bytes, p, 4));
      out.textPath = bytes.substr(p + 4, static_cast<size_t>(len) - 4);
    } else if (kind == StateRecord && head && len >= 28 && GetU(bytes, p + 24, 4) <= len - 28) {
      out.stateTime = static_cast<int64_t>(GetU(bytes, p, 8));
      out.kept.dev = GetU(bytes, p + 8, 8);
      out.kept.ino = GetU(bytes, p + 16, 8);
      const size_t pathLen = static_cast<size_t>(GetU(bytes, p + 24, 4));
      out.kept.path = bytes.substr(p + 28, pathLen);
      out.state = bytes.substr(p + 28 + pathLen, static_cast<size_t>(len) - 28 - pathLen);
      hasState = true;
    }
    at = end + FrameTail;
  }
  return head;
}

bool ReadWhole(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  for (;;) {
    const ssize_t r = HostCalls.read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    out.append(buf, static_cast<size_t>(r));
  }
}

}  // namespace

std::string JournalDirectory(std::string* why) {
  std::string dir;
  const char* state = getenv("XDG_STATE_HOME");
  const char* home = getenv("HOME");
  if (Absolute(state)) {
    dir = std::string(state) + "/rix24";
  } else if (Absolute(home)) {
    dir = std::string(home) + "/.local/state/rix24";
  } else {
    // No home: a directory of the user's own in the temporary directory,
    // never the shared directory itself.
    const char* t = getenv("TMPDIR");
    dir = std::string(Absolute(t) ? t : "/tmp") + "/rix24-" + std::to_string(geteuid()) + "-journal";
  }
  if (MakePrivateDir(dir)) return dir;
  if (why) *why = dir;
  return "";
}

bool CreateJournal(JournalFile& j, const std::string& textPath) {
  const std::string dir = JournalDirectory();
  if (dir.empty()) return false;
  const std::string head = Frame(HeadRecord, HeadPayload(textPath));
  return CreateUnderFreeName([&](int) {
    const std::string path =
        dir + "/" + StemFor(textPath) + std::to_string(getpid()) + "-" + std::to_string(NextSerial++) + ".rj";
    const int fd = CreateLocked(path);
    if (fd < 0) return errno == EEXIST ? NameTry::Taken : NameTry::Failed;
    if (!WriteAll(fd, head) || HostCalls.fsync(fd) != 0) {
      close(fd);
      unlink(path.c_str());
      return NameTry::Failed;
    }
    SyncDir(dir);
    j.fd = fd;
    j.path = path;
    j.textPath = textPath;
    j.size = head.size();
    j.stateBytes = 0;
    return NameTry::Made;
  });
}

bool AppendJournalState(JournalFile& j, const std::string& state, const JournalKeptFile& kept) {
  if (j.fd < 0) return false;
  const std::string frame = Frame(StateRecord, StatePayload(state, kept));
  if (j.size > CompactFloor && j.size > CompactFactor * std::max<uint64_t>(frame.size(), j.stateBytes))
    return Compact(j, frame);
  if (lseek(j.fd, static_cast<off_t>(j.size), SEEK_SET) < 0) return false;
  if (!WriteAll(j.fd, frame) || HostCalls.fsync(j.fd) != 0) {
    // What did reach the file ends in a torn record that a reader stops at;
    // cutting it off keeps the next append readable.
    if (ftruncate(j.fd, static_cast<off_t>(j.size)) != 0) {
      // The tail stays torn: the next state goes into a file written anew.
      j.size = CompactFloor + CompactFactor * (j.stateBytes + frame.size()) + 1;
    }
    return false;
  }
  j.size += frame.size();
  j.stateBytes = frame.size();
  return true;
}

void DeleteJournal(JournalFile& j) {
  if (j.fd >= 0) {
    unlink(j.path.c_str());
    close(j.fd);
  }
  j = JournalFile{};
}

void CloseJournalKept(JournalFile& j) {
  if (j.fd >= 0) close(j.fd);
  j = JournalFile{};
}

std::string ClockTextOf(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (!localtime_r(&t, &local)) return "??:??";
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
  return text;
}

bool ReadJournal(const std::string& path, FoundJournal& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  std::string bytes;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || !ReadWhole(fd, bytes)) {
    close(fd);
    return false;
  }
  // The owner holds the file locked while it runs.
  out.ownerRunning = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  bool hasState = false;
  out.path = path;
  if (!Parse(bytes, out, hasState)) return false;
  return hasState;
}

std::vector<FoundJournal> JournalsFor(const std::string& textPath) {
  std::vector<FoundJournal> found;
  const std::string dir = JournalDirectory();
  if (dir.empty()) return found;
  const std::string stem = StemFor(textPath);
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  for (const std::string& n : names) {
    if (n.compare(0, stem.size(), stem) != 0) continue;
    const std::string path = dir + "/" + n;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".new") == 0) {
      // A journal being written anew when its program died: the journal it
      // was to replace is still whole.
      const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
      if (fd >= 0) close(fd);
      continue;
    }
    FoundJournal j;
    // The text path is in the head; the stem only narrows the search.
    // This process's own (it holds them locked) are not "found"; one of a
    // dead process that had this process's number (a start after a reboot)
    // is.
    if (!ReadJournal(path, j) || (j.pid == getpid() && j.ownerRunning) || j.textPath != textPath) continue;
    found.push_back(std::move(j));
  }
  std::sort(found.begin(), found.end(),
            [](const FoundJournal& a, const FoundJournal& b) { return a.stateTime > b.stateTime; });
  return found;
}

void RemoveFoundJournal(const FoundJournal& j) {
  const int fd = open(j.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat st;
    // The very file the state kept, and no other.
    if (!j.kept.path.empty() && lstat(j.kept.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid() && st.st_dev == j.kept.dev && st.st_ino == j.kept.ino)
      unlink(j.kept.path.c_str());
    unlink(j.path.c_str());
  }
  close(fd);
}

bool KeptByDeadJournal(uint64_t dev, uint64_t ino) {
  const std::string dir = JournalDirectory();
  if (dir.empty()) return false;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool kept = false;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() < 4 || n.compare(n.size() - 3, 3, ".rj") != 0) continue;
    FoundJournal j;
    if (ReadJournal(dir + "/" + n, j) && !j.ownerRunning && j.kept.dev == dev && j.kept.ino == ino &&
        !j.kept.path.empty()) {
      kept = true;
      break;
    }
  }
  closedir(d);
  return kept;
}
