// Files as the PC programs use them: text channels with their own 12000-byte
// buffers, and whole-file operations. Every operation leaves its failure as
// the pending I/O result (ioresult.h); none stops the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

  TextChannel() = default;
  TextChannel(const TextChannel&) = delete;  // buf may point into own
  TextChannel& operator=(const TextChannel&) = delete;
};

void AssignText(TextChannel& ch, const std::string& dosName);
// Gives a closed channel a buffer of its own choosing (at least
// TextBufferSize bytes, living as long as the channel): every system call
// then moves up to size bytes.
void SetTextBuffer(TextChannel& ch, uint8_t* buffer, size_t size);
// Opens for reading; a directory is refused (5).
void ResetText(TextChannel& ch);
// Opens for reading every byte of the file (a program, say): a Ctrl-Z is
// data. With forUpdate the file is about to be replaced, so one the user may
// not write is refused (5) as well.
void ResetBytes(TextChannel& ch, bool forUpdate);
// Reads up to n bytes of a channel opened by ResetBytes; fewer only at the
// end of the file or after a read error (left pending).
size_t ReadBytes(TextChannel& ch, uint8_t* dest, size_t n);
// Creates (or truncates) for writing.
void RewriteText(TextChannel& ch);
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
// Writes text as it is / followed by CR LF.
void WriteTextRaw(TextChannel& ch, const std::string& text);
void WriteTextLine(TextChannel& ch, const std::string& text);
void WriteTextLine(TextChannel& ch, const char* text, size_t n);
// Writes out what is buffered and, when toDisk, asks the disk to keep it.
void FlushText(TextChannel& ch, bool toDisk = false);
// Flushes (writing) and closes.
void CloseText(TextChannel& ch);
bool IsOpen(const TextChannel& ch);
// The byte offset in the file of the next line to read, or (writing) of the
// next byte to be written.
uint64_t TextTell(const TextChannel& ch);
// Reading: the next line is read from this byte offset.
void TextSeek(TextChannel& ch, uint64_t offset);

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

// Whole files.
void DosErase(const std::string& dosName);
// Fails with 5 when a file named `to` exists, as DOS does.
void DosRename(const std::string& from, const std::string& to);
// True when the name is an existing entry that is not a directory.
bool DosFileExists(const std::string& dosName);
// True when the name is an existing directory.
bool DosIsDirectory(const std::string& dosName);
// Free bytes on the drive of a DOS name (its directory); -1 when unknown.
int64_t DosDiskFree(const std::string& dosName);

// Fault injection for tests: once afterBytes more bytes have been read
// (Read) or written (Write, DiskFull) through text channels, every further
// read fails with 100 or write with 101. DiskFull writes up to the limit and
// then reports a full disk; Write fails the whole block that crosses it. Sync
// makes the flush to disk fail (101). Faults stay until ClearFileFaults.
enum class FileFault { Read, Write, DiskFull, Sync };
void InjectFileFault(FileFault kind, uint64_t afterBytes = 0);
void ClearFileFaults();
