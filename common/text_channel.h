// Text channels as the PC programs use them: each with its own 12000-byte
// buffer (or a larger one), the run time's line rules for reading and CR LF
// for writing. Every operation leaves its failure as the pending I/O result
// (ioresult.h); none stops the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/utf8.h"

constexpr size_t TextBufferSize = 12000;
constexpr size_t TextLineMax = 255;

struct TextChannel {
  std::string name;        // the DOS name assigned
  int fd = -1;             // host descriptor while open
  bool writing = false;    // opened for output
  bool ended = false;      // reading: physical end or the first Ctrl-Z reached
  bool bytes = false;      // reading every byte: a Ctrl-Z is data, not the end
  size_t pos = 0, len = 0; // reading: next byte and bytes in buf; writing: bytes in buf
  // Reading: buf[stop] is the first Ctrl-Z at or after pos, or stop == len;
  // a line is scanned for its CR only up to there.
  size_t stop = 0;
  uint8_t own[TextBufferSize];  // the channel's own buffer
  // The buffer in use and its size: own, or a larger one given by SetTextBuffer.
  uint8_t* buf = own;
  size_t bufSize = TextBufferSize;
  // Where buf[0] lies in the file, so that TextTell/TextSeek work in bytes.
  uint64_t base = 0;
  // A write on this channel failed since it was opened; a safe save that saw
  // a failure is never committed.
  bool failed = false;
  // Safe saving: the new file being written and the file it will replace.
  std::string tempPath, targetPath;
  // Safe saving: a descriptor of the new file kept until it has taken the
  // target's place (it holds the file's lock while the channel is closed).
  int lockFd = -1;
  // A UTF-8 text's file: the table its characters go through, read (the
  // buffer holds the text's bytes) and written (UTF-8 goes out); nullptr for
  // bytes as they are. Set after each open (SetTextTable).
  CharTable* table = nullptr;
  std::vector<uint8_t> raw;  // reading through a table: the bytes as read, after room for a cut character
  uint8_t carry[4] = {};   // reading: a character cut at the end of the last read
  size_t carryLen = 0;
  uint64_t shrunk = 0;     // reading: file bytes read minus buffer bytes they became
  // Reading through a table: the file turned out not to be UTF-8 (bytes
  // that are not, or, tooManyKinds, more characters than the table holds);
  // the text ends where that was found.
  bool notUtf8 = false;
  bool tooManyKinds = false;

  TextChannel() = default;
  TextChannel(const TextChannel&) = delete;  // buf may point into own
  TextChannel& operator=(const TextChannel&) = delete;
};

void AssignText(TextChannel& ch, const std::string& dosName);
// Opens the channel on a host descriptor the caller opened (the channel
// closes it); reading starts where the descriptor stands.
void OpenTextOn(TextChannel& ch, int fd, bool writing);
// Gives up the channel's descriptor without closing it (nothing is flushed)
// and returns it; the channel is closed.
int ReleaseTextDescriptor(TextChannel& ch);
// Gives a closed channel a buffer of its own choosing (at least
// TextBufferSize bytes, living as long as the channel): every system call
// then moves up to size bytes.
void SetTextBuffer(TextChannel& ch, uint8_t* buffer, size_t size);
// Puts an open channel's text through a character table (see table), or
// (nullptr) takes bytes as they are. A read that meets bytes that are not
// UTF-8, a character the full table cannot take, or the file's end inside
// a character, ends the text there (notUtf8).
void SetTextTable(TextChannel& ch, CharTable* table);
// Reading: starts again at the file's first byte, bytes as they are.
void RewindText(TextChannel& ch);
// Opens for reading, without blocking; anything but a regular file (a
// directory, a device, a FIFO) is refused (5).
void ResetText(TextChannel& ch);
// Opens for reading every byte of a regular file (a program, say): a Ctrl-Z
// is data. Anything else (a directory, a FIFO, a device) is refused (5)
// without waiting; with forUpdate the file is about to be replaced, so one
// the user may not write is refused as well.
void ResetBytes(TextChannel& ch, bool forUpdate);
// Reads up to n bytes of a channel opened by ResetBytes; fewer only at the
// end of the file or after a read error (left pending).
size_t ReadBytes(TextChannel& ch, uint8_t* dest, size_t n);
// Creates a new file for writing: exclusively, no symbolic link followed,
// readable and writable by the owner only; fails with 5 when the name exists.
void RewriteTextExclusive(TextChannel& ch);
// Reading: true at the physical end of the file or once the first Ctrl-Z is next.
bool EofText(TextChannel& ch);
// Reads one line: CR ends it, an LF right after the CR is skipped, an LF
// elsewhere is a character, at most 255 characters are kept (the rest of the
// line is skipped), a last line without CR is still a line. At the end of the
// file the line is empty.
void ReadTextLine(TextChannel& ch, std::string& line);
// Reading, for copying whole lines without the line reader: the bytes
// buffered from the next one to read up to a Ctrl-Z or the buffer's end
// (the buffer is filled when it is empty); 0 at the end of the file.
size_t TextBuffered(TextChannel& ch, const uint8_t** data);
// Reading: passes n of the bytes TextBuffered gave, as read.
void TextSkip(TextChannel& ch, size_t n);
// Writes n bytes as they are.
void WriteTextBytes(TextChannel& ch, const char* data, size_t n);
// The same for a large piece that lies in memory anyway (a run of lines in
// another channel's buffer): the whole buffers it holds, once the buffer is
// filled up and written, go straight from data, without a copy through the
// buffer; each write of the file stays a whole buffer.
void WriteTextThrough(TextChannel& ch, const char* data, size_t n);
// Writes text as it is / followed by CR LF.
void WriteTextRaw(TextChannel& ch, const std::string& text);
void WriteTextLine(TextChannel& ch, const std::string& text);
void WriteTextLine(TextChannel& ch, const char* text, size_t n);
// Writing: takes back the last n bytes written (at most what was written
// since the open), from the buffer or from the end of the file.
void TakeBackText(TextChannel& ch, size_t n);
// Writes out what is buffered and, when toDisk, asks the disk to keep it.
void FlushText(TextChannel& ch, bool toDisk = false);
// Flushes (writing) and closes.
void CloseText(TextChannel& ch);
bool IsOpen(const TextChannel& ch);
// The byte offset in the file of the next line to read, or (writing) of the
// next byte to be written.
// The size of the open file, 0 when it is not open or cannot be told.
uint64_t TextFileSize(const TextChannel& ch);
uint64_t TextTell(const TextChannel& ch);
// Reading: the next line is read from this byte offset.
void TextSeek(TextChannel& ch, uint64_t offset);

