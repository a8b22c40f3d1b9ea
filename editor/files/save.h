// Saving: the F3 command, the writer of the whole text (also used by the
// overflow store to write its next overflow file), blank compression, the
// write check and the "Save changes" question of quit and load.
#pragma once
#include <string>

#include "common/dosfile.h"
#include "editor/core/state.h"

// F3: saves under FileName (the "Save file: " dialog), then repaints the
// active window.
void SaveCommand();
// A save by the user when name is not OverflowName (second name is the
// backup name): asks "Save file: " and writes the text under the answer.
// With name = OverflowName (the overflow update) writes the whole text into
// a new overflow file named by second name, without a dialog or backup.
void SaveFile(const std::string& name, const std::string& secondName);
// Writes every line of the text, the lines in memory starting at first,
// through the output channel (already assigned and opened by the caller);
// true when it failed (the alert was shown and the output discarded).
bool WriteText(LineRec* first);
// Drops trailing blanks and turns runs of blanks that end on a tab stop
// (columns 8, 16, ...) into tabs, leaving quoted stretches alone.
std::string CompressTabs(const std::string& text);
// Writes one line of text and CR LF to ch, through CompressTabs when
// FILE_COMPRESSION is on: the writer of every line of a saved or overflow file.
void WriteFileLine(TextChannel& ch, const char* text, size_t n);
// Copies at most limit lines from in to out in bulk, as long as each comes
// out byte for byte as it went in (ended by CR LF within the buffered input,
// at most 255 characters, no tab, nothing to compress when FILE_COMPRESSION
// is on); returns the lines copied. The caller reads and writes the next
// line the usual way. An error is left pending: out.failed tells a write
// error from a read error.
int64_t CopyPlainLines(TextChannel& in, TextChannel& out, int64_t limit);
// Reads the pending I/O result after the step named by stage ('0'..'9');
// on an error shows the "Caution" alert, throws the output away and returns
// true.
bool CheckWrite(char stage);
// The "Save changes (y/n):" question; true = the caller goes on.
bool SaveChangesPrompt();

// What the last SaveFile under a user's name did (for callers and tests).
enum class SaveOutcome { Saved, Copied, Cancelled, Failed, Refused };
SaveOutcome LastSaveOutcome();
