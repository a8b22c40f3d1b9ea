// Text channels over host files: the PC run time's line rules for reading,
// CR LF for writing, whole buffers per system call. Failures become the
// pending I/O result.
#include "common/text_channel.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/host_file.h"
#include "common/ioresult.h"
#include "common/platform.h"

namespace {

constexpr uint8_t CR = 13, LF = 10, CtrlZ = 26;

// DOS run-time errors for misuse of a channel.
constexpr int ErrNotOpen = 103, ErrNotForInput = 104, ErrNotForOutput = 105;

bool HostSync(int fd) { return HostCalls.fsync(fd) == 0; }

void ResetChannel(TextChannel& ch) {
  ch.fd = -1;
  ch.writing = false;
  ch.ended = false;
  ch.bytes = false;
  ch.pos = ch.len = ch.stop = 0;
  ch.base = 0;
  ch.table = nullptr;
  ch.carryLen = 0;
  ch.shrunk = 0;
  ch.notUtf8 = ch.tooManyKinds = false;
}

// Where the data of the buffer ends for the line reader: the first Ctrl-Z at
// or after from, or the buffer's end.
size_t FindStop(const TextChannel& ch, size_t from) {
  if (ch.bytes) return ch.len;
  const void* z = std::memchr(ch.buf + from, CtrlZ, ch.len - from);
  return z ? static_cast<size_t>(static_cast<const uint8_t*>(z) - ch.buf) : ch.len;
}

void OpenedFor(TextChannel& ch, int fd, bool writing) {
  ResetChannel(ch);
  ch.fd = fd;
  ch.writing = writing;
  ch.failed = false;
  ch.tempPath.clear();
  ch.targetPath.clear();
}

// Writes out the buffer; a failure marks the channel and is left pending.
void WriteBuffer(TextChannel& ch) {
  if (ch.len == 0) return;
  EndIfTerminated();  // a save or a spill of any size ends with the signal
  bool ok = HostWriteAll(ch.fd, ch.buf, ch.len);
  int err = errno;
  ch.base += ch.len;
  ch.len = 0;
  if (!ok) {
    ch.failed = true;
    SetHostIoError(err, true);
  }
}

// Appends a text's bytes through its table: each byte 128..255 goes out as
// its character's UTF-8.
void AppendEncoded(TextChannel& ch, const char* data, size_t n) {
  const auto* u = reinterpret_cast<const uint8_t*>(data);
  const CharTable& t = *ch.table;
  for (size_t i = 0; i < n;) {
    if (ch.bufSize - ch.len <= 4) WriteBuffer(ch);
    size_t room = ch.bufSize - ch.len - 4, j = i;
    uint8_t* out = ch.buf + ch.len;
    size_t w = 0;
    while (j < n && w < room) {
      const uint8_t b = u[j++];
      if (b < 0x80) {
        out[w++] = b;
      } else if (b - 128 < t.count) {
        std::memcpy(out + w, t.encoded[b - 128], 4);
        w += t.encodedLen[b - 128];
      } else {
        // A byte the table never gave out stands for its PC character.
        const std::string pc = Utf8Of(TableCodePoint(t, b));
        std::memcpy(out + w, pc.data(), pc.size());
        w += pc.size();
      }
    }
    ch.len += w;
    i = j;
  }
}

// Appends bytes to the output buffer, writing it out each time it is full.
void AppendBytes(TextChannel& ch, const char* data, size_t n) {
  if (ch.table) {
    AppendEncoded(ch, data, n);
    return;
  }
  size_t done = 0;
  while (done < n) {
    size_t k = std::min(ch.bufSize - ch.len, n - done);
    std::memcpy(ch.buf + ch.len, data + done, k);
    ch.len += k;
    done += k;
    if (ch.len == ch.bufSize) WriteBuffer(ch);
  }
}

// One read of the channel's file into dest: the bytes read; at the end of
// the file (0) or after a read error (-1, left pending) the channel has ended.
ssize_t ReadPiece(TextChannel& ch, uint8_t* dest, size_t n) {
  const ssize_t r = HostReadSome(ch.fd, dest, n);
  if (r < 0) SetIoError(DosErrorFromErrno(errno, false));
  if (r <= 0) ch.ended = true;
  return r;
}

// Reading through a table: raw holds the cut character of the last read
// in the RawLead bytes before each read, and reads end at a multiple of
// FilePage in the file. Reads go to a place of raw on a cache line, which
// the decoder reads fastest (64 bytes at a time).
constexpr size_t RawLead = 64, CacheLine = 64;
constexpr uint64_t FilePage = 4096;

uint8_t* RawReadPlace(TextChannel& ch) {
  const auto lead = reinterpret_cast<uintptr_t>(ch.raw.data()) + RawLead;
  return ch.raw.data() + RawLead + (CacheLine - lead % CacheLine) % CacheLine;
}

// Fill for a channel with a table: the bytes read become the text's bytes.
// The start of a character cut by the read's end waits in carry.
bool FillDecoded(TextChannel& ch) {
  for (;;) {
    // The read goes to the same place of raw each time, the cut character
    // before it, and ends at a page of the file: reads at odd places of the
    // file or of memory make the host's copy slower.
    uint8_t* const at = RawReadPlace(ch);
    std::memcpy(at - ch.carryLen, ch.carry, ch.carryLen);
    const uint64_t from = ch.base + ch.shrunk + ch.carryLen;  // the file offset read next
    size_t want = ch.bufSize - ch.carryLen;
    if (const uint64_t pageEnd = (from + want) / FilePage * FilePage; pageEnd > from) want = pageEnd - from;
    const ssize_t r = ReadPiece(ch, at, want);
    if (r <= 0) {
      if (r == 0 && ch.carryLen > 0) ch.notUtf8 = true;  // the file ends inside a character
      return false;
    }
    const size_t oldCarry = ch.carryLen, n = ch.carryLen + static_cast<size_t>(r);
    const uint8_t* const in = at - oldCarry;
    size_t tail = 0;
    if (!DecodeToTable(*ch.table, in, n, ch.buf, ch.len, tail, &ch.tooManyKinds)) {
      ch.notUtf8 = true;
      ch.ended = true;
      ch.len = 0;
      return false;
    }
    ch.carryLen = tail;
    std::memcpy(ch.carry, in + n - tail, tail);
    // base + len + shrunk stays the file offset of the buffer's end.
    ch.shrunk += oldCarry + static_cast<size_t>(r) - tail - ch.len;
    if (ch.len == 0) continue;  // the read gave only the start of a character
    ch.stop = FindStop(ch, 0);
    return true;
  }
}

// Makes sure a byte is in the buffer; false at the end of the file (or after
// a read error, so that loops over EofText end).
bool Fill(TextChannel& ch) {
  if (ch.pos < ch.len) return true;
  if (ch.ended) return false;
  ch.base += ch.len;
  ch.pos = ch.len = 0;
  EndIfTerminated();  // so does a load or a read of the overflow file
  if (ch.table) return FillDecoded(ch);
  const ssize_t r = ReadPiece(ch, ch.buf, ch.bufSize);
  if (r <= 0) return false;
  ch.len = static_cast<size_t>(r);
  ch.stop = FindStop(ch, 0);
  return true;
}

bool ReadyForInput(TextChannel& ch) {
  if (ch.fd < 0) {
    SetIoError(ErrNotOpen);
    return false;
  }
  if (ch.writing) {
    SetIoError(ErrNotForInput);
    return false;
  }
  return true;
}

bool ReadyForOutput(TextChannel& ch) {
  if (ch.fd < 0) {
    SetIoError(ErrNotOpen);
    return false;
  }
  if (!ch.writing) {
    SetIoError(ErrNotForOutput);
    return false;
  }
  return true;
}

}  // namespace

void AssignText(TextChannel& ch, const std::string& dosName) { ch.name = dosName; }

void SetTextTable(TextChannel& ch, CharTable* table) {
  if (ch.fd < 0) return;
  ch.table = table;
  if (table && !ch.writing) ch.raw.resize(RawLead + CacheLine + ch.bufSize);
}

void RewindText(TextChannel& ch) {
  if (!ReadyForInput(ch)) return;
  ch.table = nullptr;
  ch.carryLen = 0;
  ch.shrunk = 0;
  ch.notUtf8 = ch.tooManyKinds = false;
  ch.ended = false;
  ch.pos = ch.len = ch.stop = 0;
  ch.base = 0;
  if (lseek(ch.fd, 0, SEEK_SET) < 0) {
    SetIoError(DosErrorFromErrno(errno, false));
    ch.ended = true;
  }
}

void OpenTextOn(TextChannel& ch, int fd, bool writing) {
  if (ch.fd >= 0) CloseText(ch);
  OpenedFor(ch, fd, writing);
}

int ReleaseTextDescriptor(TextChannel& ch) {
  int fd = ch.fd;
  ResetChannel(ch);
  return fd;
}

void SetTextBuffer(TextChannel& ch, uint8_t* buffer, size_t size) {
  if (ch.fd >= 0 || !buffer || size < TextBufferSize) return;
  ch.buf = buffer;
  ch.bufSize = size;
}

bool IsOpen(const TextChannel& ch) { return ch.fd >= 0; }

void ResetText(TextChannel& ch) {
  if (ch.fd >= 0) CloseText(ch);
  std::string host = HostPathOrError(ch.name);
  if (host.empty()) return;
  struct stat st;
  int fd = OpenRegularForReading(host, st);
  if (fd < 0) return;
  OpenedFor(ch, fd, false);
}

void ResetBytes(TextChannel& ch, bool forUpdate) {
  if (ch.fd >= 0) CloseText(ch);
  std::string host = HostPathOrError(ch.name);
  if (host.empty()) return;
  // Opened without blocking, so that a FIFO or a device cannot hold the
  // program; only a regular file is read.
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetIoError(HostPathError(host, errno, false));
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (forUpdate && access(host.c_str(), W_OK) != 0)) {
    close(fd);
    SetIoError(5);
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenedFor(ch, fd, false);
  ch.bytes = true;
}

size_t ReadBytes(TextChannel& ch, uint8_t* dest, size_t n) {
  if (!ReadyForInput(ch)) return 0;
  size_t done = 0;
  while (done < n && Fill(ch)) {
    size_t k = std::min(n - done, ch.len - ch.pos);
    std::memcpy(dest + done, ch.buf + ch.pos, k);
    ch.pos += k;
    done += k;
  }
  return done;
}

void RewriteTextExclusive(TextChannel& ch) {
  if (ch.fd >= 0) CloseText(ch);
  std::string host = HostPathOrError(ch.name);
  if (host.empty()) return;
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetIoError(HostPathError(host, errno, true));
    return;
  }
  OpenedFor(ch, fd, true);
}

bool EofText(TextChannel& ch) {
  if (!ReadyForInput(ch)) return true;
  if (!Fill(ch)) return true;
  if (ch.buf[ch.pos] == CtrlZ && !ch.bytes) {
    ch.ended = true;  // nothing after the first Ctrl-Z is read
    return true;
  }
  return false;
}

void ReadTextLine(TextChannel& ch, std::string& line) {
  line.clear();
  if (!ReadyForInput(ch)) return;
  bool crLast = false;  // the last byte taken was a CR (it may stand before the LF)
  while (Fill(ch)) {
    // The line ends at the first LF before the buffered data's end, which a
    // Ctrl-Z brings forward; a CR right before that LF belongs to the line
    // end, a CR elsewhere is a character.
    const uint8_t* start = ch.buf + ch.pos;
    const size_t avail = ch.stop - ch.pos;
    const void* lf = std::memchr(start, LF, avail);
    const size_t n = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - start) : avail;
    const size_t room = TextLineMax - line.size();
    line.append(reinterpret_cast<const char*>(start), std::min(room, n));
    if (n > 0) crLast = start[n - 1] == CR;
    ch.pos += n;
    if (!lf) {
      if (ch.pos < ch.len) {  // at the Ctrl-Z: the file ends here
        ch.ended = true;
        return;
      }
      continue;  // the line goes on in the next block
    }
    ++ch.pos;  // the LF
    if (crLast && !line.empty() && static_cast<uint8_t>(line.back()) == CR) line.pop_back();
    return;
  }
}

size_t TextBuffered(TextChannel& ch, const uint8_t** data) {
  *data = nullptr;
  if (!ReadyForInput(ch) || !Fill(ch)) return 0;
  *data = ch.buf + ch.pos;
  return ch.stop - ch.pos;
}

void TextSkip(TextChannel& ch, size_t n) { ch.pos += std::min(n, ch.stop - ch.pos); }

void WriteTextBytes(TextChannel& ch, const char* data, size_t n) {
  if (!ReadyForOutput(ch)) return;
  AppendBytes(ch, data, n);
}

void WriteTextThrough(TextChannel& ch, const char* data, size_t n) {
  if (!ReadyForOutput(ch)) return;
  if (n < ch.bufSize - ch.len || ch.table) {
    AppendBytes(ch, data, n);  // small enough to keep for the next write (or to be encoded)
    return;
  }
  // The buffer is filled up and written first, only whole buffers go
  // straight from data, and the rest waits in the buffer: every write then
  // starts and ends at a multiple of the buffer's size from the channel's
  // start. Writes at odd offsets keep the host from caching the file in
  // large pages: a load of a UTF-8 text, whose pieces shrink in the decode,
  // spent twice the time of an ASCII one in the kernel writing its overflow
  // file and dropping it again.
  const size_t head = ch.bufSize - ch.len;
  AppendBytes(ch, data, head);  // fills the buffer, which is written
  if (ch.failed) return;
  const size_t whole = (n - head) / ch.bufSize * ch.bufSize;
  if (whole > 0) {
    const bool ok = HostWriteAll(ch.fd, reinterpret_cast<const uint8_t*>(data + head), whole);
    const int err = errno;
    ch.base += whole;
    if (!ok) {
      ch.failed = true;
      SetHostIoError(err, true);
      return;
    }
  }
  AppendBytes(ch, data + head + whole, n - head - whole);
}

void WriteTextRaw(TextChannel& ch, const std::string& text) {
  if (!ReadyForOutput(ch)) return;
  AppendBytes(ch, text.data(), text.size());
}

void WriteTextLine(TextChannel& ch, const char* text, size_t n) {
  if (!ReadyForOutput(ch)) return;
  if (n + 2 < ch.bufSize - ch.len && !ch.table) {
    // The usual case: the line and its end fit and the buffer is not full after.
    uint8_t* out = ch.buf + ch.len;
    std::memcpy(out, text, n);
    out[n] = CR;
    out[n + 1] = LF;
    ch.len += n + 2;
    return;
  }
  AppendBytes(ch, text, n);
  AppendBytes(ch, "\r\n", 2);
}

void WriteTextLine(TextChannel& ch, const std::string& text) { WriteTextLine(ch, text.data(), text.size()); }

void TakeBackText(TextChannel& ch, size_t n) {
  if (!ReadyForOutput(ch)) return;
  if (n <= ch.len) {
    ch.len -= n;
    return;
  }
  WriteBuffer(ch);
  const uint64_t end = ch.base - std::min<uint64_t>(n, ch.base);
  if (ftruncate(ch.fd, static_cast<off_t>(end)) != 0 || lseek(ch.fd, static_cast<off_t>(end), SEEK_SET) < 0) {
    ch.failed = true;
    SetIoError(DosErrorFromErrno(errno, true));
    return;
  }
  ch.base = end;
}

void FlushText(TextChannel& ch, bool toDisk) {
  if (ch.fd < 0) {
    SetIoError(ErrNotOpen);
    return;
  }
  if (!ch.writing) return;  // nothing to flush on input
  WriteBuffer(ch);
  if (toDisk && !HostSync(ch.fd)) {
    ch.failed = true;
    SetHostIoError(errno, true);
  }
}

void CloseText(TextChannel& ch) {
  if (ch.fd < 0) {
    SetIoError(ErrNotOpen);
    return;
  }
  if (ch.writing) FlushText(ch, !ch.tempPath.empty());  // a safe save must reach the disk
  if (close(ch.fd) != 0 && ch.writing) {
    ch.failed = true;
    SetHostIoError(errno, true);
  }
  ResetChannel(ch);
}

uint64_t TextFileSize(const TextChannel& ch) {
  struct stat st {};
  if (ch.fd < 0 || fstat(ch.fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint64_t TextTell(const TextChannel& ch) { return ch.base + (ch.writing ? ch.len : ch.pos); }

void TextSeek(TextChannel& ch, uint64_t offset) {
  if (!ReadyForInput(ch)) return;
  ch.ended = false;
  if (offset >= ch.base && offset <= ch.base + ch.len) {
    ch.pos = static_cast<size_t>(offset - ch.base);  // still in the buffer
    ch.stop = FindStop(ch, ch.pos);
    return;
  }
  if (offset > static_cast<uint64_t>(INT64_MAX) ||
      lseek(ch.fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    SetIoError(DosErrorFromErrno(errno, false));
    ch.ended = true;
    return;
  }
  ch.base = offset;
  ch.pos = ch.len = 0;
}

