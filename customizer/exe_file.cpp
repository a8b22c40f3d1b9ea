#include "customizer/exe_file.h"

#include <algorithm>
#include <cstring>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/ioresult.h"

namespace {
// The start marker's characters (its length byte is not compared).
constexpr char StartMarker[] = "StartKeyTable";
constexpr size_t StartMarkerLen = 13;
// The heap-size field: its mark, then the number of 4 KB blocks as a word.
constexpr char HeapMark[] = "RIXHeapBlocks";
constexpr size_t HeapMarkLen = 13;
constexpr size_t KeyMapBytes = 2 * KeyMapWords;
constexpr size_t ParamBytes = 2 * ParamCount;
constexpr size_t CopyRecord = 128;
constexpr size_t CopyBlock = 200 * CopyRecord;  // 25600 bytes

// The channels and their buffers are static: a channel carries its own
// 12000-byte buffer, and copies move 25600 bytes per call.
TextChannel InFile, OutFile;
uint8_t InBuffer[CopyBlock], OutBuffer[CopyBlock];

void UseCopyBuffers() {
  SetTextBuffer(InFile, InBuffer, sizeof InBuffer);
  SetTextBuffer(OutFile, OutBuffer, sizeof OutBuffer);
}

// The next byte, false at the end of the file.
bool NextByte(TextChannel& ch, uint8_t& b) { return ReadBytes(ch, &b, 1) == 1; }

// Searches for the mark from the channel's position on, one byte after the
// other: at the first byte that differs, matching starts again with the
// mark's first character against the next byte (the differing byte is not
// compared again). True with the channel right after the mark.
bool FindMark(TextChannel& ch, const char* mark, size_t len) {
  size_t matched = 0;
  uint8_t b;
  while (matched < len) {
    if (!NextByte(ch, b)) return false;
    matched = b == static_cast<uint8_t>(mark[matched]) ? matched + 1 : 0;
  }
  return true;
}

// Passes n bytes; false when the file ends first.
bool SkipBytes(TextChannel& ch, size_t n) {
  uint8_t scratch[256];
  while (n > 0) {
    size_t k = std::min(n, sizeof scratch);
    if (ReadBytes(ch, scratch, k) != k) return false;
    n -= k;
  }
  return true;
}

// Opens the program for reading and writing and reads the `need` bytes that
// follow the mark found from skip on (after passing `pass` bytes more) into
// found, their offset into at. The channel stays open when they are there.
ExeResult Locate(const std::string& dosName, uint32_t skip, const char* mark, size_t markLen, size_t pass,
                 uint8_t* found, size_t need, uint64_t& at) {
  DiscardIoResult();
  UseCopyBuffers();
  AssignText(InFile, dosName);
  ResetBytes(InFile, true);
  if (IoResult() != 0) return ExeResult::NotOpened;
  TextSeek(InFile, skip);
  if (IoResult() == 0 && FindMark(InFile, mark, markLen) && SkipBytes(InFile, pass)) {
    at = TextTell(InFile);
    if (ReadBytes(InFile, found, need) == need && IoResult() == 0) return ExeResult::Done;
  }
  DiscardIoResult();
  CloseText(InFile);
  DiscardIoResult();
  return ExeResult::NotFound;
}

void CloseInput() {
  CloseText(InFile);
  DiscardIoResult();
}

// Copies the open program to a new file beside it with len bytes at offset
// at replaced (old: the bytes that stand there), then puts the new file in
// its place. A directory that takes no new file has the bytes written into
// the program itself.
ExeResult ReplacePatched(const std::string& dosName, uint64_t at, const uint8_t* patch, const uint8_t* old,
                         size_t len) {
  TextSeek(InFile, 0);
  BeginSafeSave(OutFile, dosName);
  if (int e = IoResult(); e != 0) {
    ExeResult r = ExeResult::NotWritten;
    if (e == 5) {  // the directory may not be written; the program may
      PatchInPlace(InFile, at, patch, old, len);
      if (IoResult() == 0) r = ExeResult::DoneInPlace;
    }
    CloseInput();
    return r;
  }
  uint64_t offset = 0;
  for (;;) {
    size_t n = ReadBytes(InFile, InBuffer, sizeof InBuffer);
    if (n == 0) break;
    // The part of the patch that falls into this piece.
    uint64_t from = std::max(at, offset), to = std::min(at + len, offset + n);
    if (from < to)
      std::memcpy(InBuffer + (from - offset), patch + (from - at), static_cast<size_t>(to - from));
    WriteTextBytes(OutFile, reinterpret_cast<const char*>(InBuffer), n);
    offset += n;
  }
  bool readFailed = IoResult() != 0 || offset < at + len;
  CloseInput();
  if (readFailed) {
    AbortSafeSave(OutFile);
    return ExeResult::NotWritten;
  }
  CommitSafeSave(OutFile, dosName, "");
  return IoResult() == 0 ? ExeResult::Done : ExeResult::NotWritten;
}

void PutWord(uint8_t* at, int16_t value) {
  uint16_t u = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(u & 0xFF);
  at[1] = static_cast<uint8_t>(u >> 8);
}
}  // namespace

std::string ExeOpenName(const std::string& dosName) {
  if (DosFileExists(dosName) || DosIsDirectory(dosName)) return dosName;
  const std::string program = ProgramDosName(dosName, IsRunnableProgram);
  return program.empty() ? dosName : program;
}

ExeResult ReadParameterWords(const std::string& dosName, uint32_t skip, int16_t words[ParamCount]) {
  uint8_t bytes[ParamBytes];
  uint64_t at = 0;
  ExeResult r = Locate(dosName, skip, StartMarker, StartMarkerLen, KeyMapBytes, bytes, sizeof bytes, at);
  if (r != ExeResult::Done) return r;
  CloseInput();
  for (int n = 0; n < ParamCount; ++n)
    words[n] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * n] | (bytes[2 * n + 1] << 8)));
  return ExeResult::Done;
}

ExeResult WriteParameterWords(const std::string& dosName, uint32_t skip, const int16_t words[ParamCount]) {
  uint8_t bytes[ParamBytes];
  uint64_t at = 0;
  ExeResult r = Locate(dosName, skip, StartMarker, StartMarkerLen, KeyMapBytes, bytes, sizeof bytes, at);
  if (r != ExeResult::Done) return r;
  uint8_t old[ParamBytes];
  std::memcpy(old, bytes, sizeof old);
  for (int n = 0; n < ParamCount; ++n) PutWord(bytes + 2 * n, words[n]);
  return ReplacePatched(dosName, at, bytes, old, sizeof bytes);
}

ExeResult ReadHeapBlocks(const std::string& dosName, uint32_t skip, uint16_t& blocks) {
  uint8_t bytes[2];
  uint64_t at = 0;
  ExeResult r = Locate(dosName, skip, HeapMark, HeapMarkLen, 0, bytes, sizeof bytes, at);
  if (r != ExeResult::Done) return r;
  CloseInput();
  blocks = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return ExeResult::Done;
}

ExeResult WriteHeapBlocks(const std::string& dosName, uint32_t skip, uint16_t blocks) {
  uint8_t bytes[2];
  uint64_t at = 0;
  ExeResult r = Locate(dosName, skip, HeapMark, HeapMarkLen, 0, bytes, sizeof bytes, at);
  if (r != ExeResult::Done) return r;
  const uint8_t old[2] = {bytes[0], bytes[1]};
  PutWord(bytes, static_cast<int16_t>(blocks));
  return ReplacePatched(dosName, at, bytes, old, sizeof bytes);
}

bool CanOpenForUpdate(const std::string& dosName) {
  DiscardIoResult();
  AssignText(InFile, dosName);
  ResetBytes(InFile, true);
  if (IoResult() != 0) return false;
  CloseText(InFile);
  DiscardIoResult();
  return true;
}

bool CopyWithPadding(const std::string& from, const std::string& to) {
  // A copy put over the program itself would be the program with a tail.
  if (DosSameFile(from, to)) return false;
  DiscardIoResult();
  UseCopyBuffers();
  AssignText(InFile, from);
  ResetBytes(InFile, true);
  if (IoResult() != 0) return false;
  BeginSafeCopy(OutFile, to, InFile);
  if (IoResult() != 0) {
    CloseInput();
    return false;
  }
  int failure = 0;
  for (;;) {
    std::memset(InBuffer, 0, sizeof InBuffer);
    size_t n = ReadBytes(InFile, InBuffer, sizeof InBuffer);
    if (int e = IoResult(); e && !failure) failure = e;
    if (n == 0) break;
    size_t whole = (n + CopyRecord - 1) / CopyRecord * CopyRecord;  // the last record with its zero tail
    WriteTextBytes(OutFile, reinterpret_cast<const char*>(InBuffer), whole);
    if (int e = IoResult(); e && !failure) failure = e;
    if (n < sizeof InBuffer) break;
  }
  CloseInput();
  if (failure != 0) {
    AbortSafeSave(OutFile);
    return false;
  }
  CommitSafeCopy(OutFile);
  return IoResult() == 0;
}
