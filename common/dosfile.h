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
  size_t pos = 0, len = 0; // reading: next byte and bytes in buf; writing: bytes in buf
  uint8_t buf[TextBufferSize];
};

void AssignText(TextChannel& ch, const std::string& dosName);
// Opens for reading.
void ResetText(TextChannel& ch);
// Creates (or truncates) for writing.
void RewriteText(TextChannel& ch);
// Creates a new file for writing: exclusively, no symbolic link followed,
// readable and writable by the owner only; fails with 5 when the name exists.
void RewriteTextExclusive(TextChannel& ch);
// Reading: true at the physical end of the file or once the first Ctrl-Z is next.
bool EofText(TextChannel& ch);
// Reads one line: CR ends it, an LF right after the CR is skipped, an LF
// elsewhere is a character, at most 255 characters are kept (the rest of the
// line is skipped), a last line without CR is still a line.
void ReadTextLine(TextChannel& ch, std::string& line);
// Writes text as it is / followed by CR LF.
void WriteTextRaw(TextChannel& ch, const std::string& text);
void WriteTextLine(TextChannel& ch, const std::string& text);
// Writes out what is buffered and, when toDisk, asks the disk to keep it.
void FlushText(TextChannel& ch, bool toDisk = false);
// Flushes (writing) and closes.
void CloseText(TextChannel& ch);
bool IsOpen(const TextChannel& ch);

// Whole files.
void DosErase(const std::string& dosName);
void DosRename(const std::string& from, const std::string& to);
bool DosFileExists(const std::string& dosName);
// True when the name is an existing directory.
bool DosIsDirectory(const std::string& dosName);
