// The editor's text I/O: the two text channels, the line reader and the line
// writer of text files, tab expansion, blank compression, the bulk copy of
// lines that pass unchanged, and the line index of a file being written.
// Loading, saving and the overflow store all read and write text through it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "editor/core/state.h"

// The input/output channel (the user's file is read and written through it,
// and an overflow file read back) and the overflow channel (the overflow file
// of a spill and the one a save reads from). Both move TextIoBufferSize bytes
// per system call: large texts stream at the speed of the disk.
extern TextChannel IoChannel;
extern TextChannel OverflowChannel;
constexpr size_t TextIoBufferSize = size_t{1} << 16;

// What reading a text found about its lines.
struct TextReadTally {
  int64_t crLf = 0, lf = 0;  // lines that ended in CR LF, in LF alone
  bool cut = false;          // a line longer than 255 characters was cut
  bool lastUnended = false;  // the last line read had no line end (the file's end or a Ctrl-Z came first)
  bool tabs = false;         // a line read held a tab
};
// The form of a new text: LF, or CR LF when the environment asks for it
// (RIX_NEW_LINE_ENDS=crlf).
LineEnds NewTextEnds();
// The form a text is saved in: the one most of its lines had; CR LF when as
// many ended either way; a new text's when none ended (a text of one line,
// an empty file).
LineEnds MajorityEnds(const TextReadTally& t);
bool MixedEnds(const TextReadTally& t);
// The number of bytes of a line end in the form given.
inline size_t LineEndBytes(LineEnds ends) { return ends == LineEnds::CrLf ? 2 : 1; }

// Reads one line: an LF ends it, a CR right before that LF belongs to the
// line end, a CR elsewhere is a character; at most 255 characters are kept
// (the rest of the line is skipped); a last line without LF is still a line;
// the text ends at the end of the file or at the first Ctrl-Z. At the end of
// the text the line is empty. The tally, when given, counts the line's end
// and notes a cut.
void ReadLine(TextChannel& ch, std::string& line, TextReadTally* tally = nullptr);

// Expands the tabs of LineBuffer to the stops every 8 columns while the line
// is shorter than MaxLineLen - 8; the position of a tab left (TabsLeft is
// then set), 0 if none.
int ExpandTabs();

// Stores LineBuffer, a line as read from a file, as l's text: tabs expanded
// as ExpandTabs does, cut to MaxLineLen; l remembers where the tabs were, so
// that while its text stays the same it is written as it was read. True when
// the line was cut.
bool StoreReadLine(LineRec* l);
// A line as read (raw bytes, its tabs not expanded) in a record of no text,
// as StoreReadLine would store it: the replace pass works on the lines of
// the overflow file after memory as memory would.
LineRec RecordAsRead(std::string line);

// Drops trailing blanks and turns runs of blanks that end on a tab stop
// (columns 8, 16, ...) into tabs, leaving quoted stretches alone.
std::string CompressTabs(const std::string& text);

// How a text's lines are written: in its line ends, and an edited line
// through blank compression or with its blanks as they are. Compression
// (FILE_COMPRESSION) applies to a DOS text (CR LF) as the Parts say, and to
// any other text only when its file held a tab at load: a text loaded
// without tabs, and a new text, keep blanks as typed.
struct LineRules {
  LineEnds ends;
  bool compress;
};
LineRules RulesOf(const FileState& f);

// Writes one line and its line end in the given form, through blank
// compression when the rules say so.
void WriteLine(TextChannel& ch, const char* text, size_t n, LineRules rules);
// Writes a line of memory: an unedited line with the bytes it was read with
// (its tabs again); an edited line of a DOS text through WriteLine; an
// edited line of any other text with the tabs that came in with it (read or
// pasted) as tabs while their blanks are untouched, compressed as its rules
// say.
void WriteMemoryLine(TextChannel& ch, const LineRec* l, LineRules rules);
// The bytes WriteMemoryLine writes before the line end, into out (room for
// TextLineMax + 1); returns their length.
size_t LayOutMemoryLine(const LineRec* l, LineRules rules, char* out);
// Lays s[0..n) out for writing into out (room for n characters): each run
// of blanks at the end of an 8-column cell that marks (one bit per column,
// nullptr for none) hold as a tab's becomes a tab again; with compress,
// trailing blanks other than a tab's go and every run of two or more blanks
// that ends a cell outside a quoted stretch becomes a tab, as CompressTabs
// does. Returns the length written.
size_t LayOutBlanks(const char* s, size_t n, const uint8_t* marks, bool compress, char* out);
// Writes a line as it is, and its line end: a line read from a file that
// never came into memory, and so was not changed.
void WriteLineAsRead(TextChannel& ch, const char* text, size_t n, LineEnds ends);
// False when a line, written in this form, would not read back as the same
// one line: an LF or a Ctrl-Z in it, or (LF form) a CR at its end.
bool LineReadsBackAlike(const char* s, size_t n, LineEnds ends);

// Copies at most limit lines from in to out in bulk, as long as each comes
// out byte for byte as WriteLine would write it in the form given (whole in
// the buffered input, ended in that form, at most maxChars characters, no
// tab, nothing to compress when FILE_COMPRESSION is on); returns the lines
// copied and counts them in the tally. The caller reads and writes the next line the
// usual way. An error is left pending: out.failed tells a write error from a
// read error. With ctrlZLines, the lines copied that hold a Ctrl-Z (read
// from the overflow file, where it is data) are added to it.
int64_t CopyPlainLines(TextChannel& in, TextChannel& out, int64_t limit, LineEnds ends,
                       TextReadTally* tally = nullptr, size_t maxChars = TextLineMax,
                       int64_t* ctrlZLines = nullptr);

// The line index of a file being written through out: the byte offset of
// every LineIndexStep-th line, counted from line 1, so that a later read can
// seek close to a line instead of reading from the file's start.
constexpr int32_t LineIndexStep = 512;
void StartLineIndex(const TextChannel& out);
std::vector<uint64_t> TakeLineIndex();
