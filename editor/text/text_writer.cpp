// The writer of a whole text, the write check and the two kinds of output:
// a safe save of the user's file and a new overflow file.
#include "editor/text/text_writer.h"

#include <algorithm>
#include <cstdint>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/filestamp.h"
#include "common/host_file.h"
#include "common/ioresult.h"
#include "common/letter_case.h"
#include "common/work_meter.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/text/text_hooks.h"
#include "editor/text/text_io.h"

namespace {


// Where a long write shows how far it has got.
constexpr int WritePercentCol = 58;

// What an alert of a failed write adds to the error's text: the host's
// reason where it has one (" -- disk full"), read before the result is.
std::string PendingReasonText() {
  const std::string reason = PendingIoReason();
  return reason.empty() ? "" : " -- " + reason;
}

// One line of the overflow file into LineBuffer, as it stands there.
void ReadOverflowLine() { ReadLine(OverflowChannel, Ed.LineBuffer); }

// A line of the overflow file that is not in memory is written as it stands:
// it is unchanged since it was read or last written from memory. A Ctrl-Z
// that came into it in memory will end the written file at its next load.
void WriteOneLine(const FileState& f, const std::string& text, WriteRun& run) {
  if (text.find('\x1a') != std::string::npos) ++run.unsound;
  WriteLineAsRead(IoChannel, text.data(), text.size(), f.Ends);
}

// The lines that the overflow store holds ahead of the lines in memory
// (overflow lines 1..LinesBefore). Writes nothing while LinesBefore is 0.
bool WriteLinesBefore(const FileState& f, WriteRun& run) {
  if (!Settings.UseOverflow || f.LinesBefore <= 0) return true;
  AssignText(OverflowChannel, f.OverflowName);
  OpenHeldText(OverflowChannel, f.Overflow, false);
  if (!WriteOk(run, WriteStep::OpenBefore)) return false;
  for (int32_t i = 0; i < f.LinesBefore; ++i) {
    // Lines that need no change go across in bulk.
    i += static_cast<int32_t>(
        CopyPlainLines(OverflowChannel, IoChannel, f.LinesBefore - i, f.Ends, nullptr, TextLineMax, &run.unsound));
    if (PeekIoResult() != 0 && !WriteOk(run, IoChannel.failed ? WriteStep::WriteBefore : WriteStep::ReadBefore))
      return false;
    if (i >= f.LinesBefore) break;
    ReadOverflowLine();
    if (!WriteOk(run, WriteStep::ReadBefore)) return false;
    WriteOneLine(f, Ed.LineBuffer, run);
    if (!WriteOk(run, WriteStep::WriteBefore)) return false;
  }
  return true;
}

// The lines that follow the lines in memory (overflow lines NextFileLine..
// its end); count grows by the lines written. Writes nothing while
// NextFileLine is 0. The lines go through after when it is given.
bool WriteLinesAfter(const FileState& f, int32_t& count, const LinesAfterWriter* after, WriteRun& run) {
  if (!Settings.UseOverflow || f.NextFileLine <= 0) return true;
  int32_t skip;
  if (f.LinesBefore != 0) {
    // The channel stands just after overflow line LinesBefore: skip the old
    // copies of the lines in memory.
    skip = f.NextFileLine - 1 - f.LinesBefore;
  } else {
    AssignText(OverflowChannel, f.OverflowName);
    OpenHeldText(OverflowChannel, f.Overflow, false);
    if (!WriteOk(run, WriteStep::OpenAfter)) return false;
    skip = f.NextFileLine - 1;
  }
  for (int32_t i = 0; i < skip && !EofText(OverflowChannel); ++i) {
    ReadLine(OverflowChannel, Ed.LineBuffer);
    if (!WriteOk(run, WriteStep::ReadAfter)) return false;
  }
  if (after) return (*after)(OverflowChannel, IoChannel, count, run);
  for (;;) {
    count += static_cast<int32_t>(
        CopyPlainLines(OverflowChannel, IoChannel, INT64_MAX, f.Ends, nullptr, TextLineMax, &run.unsound));
    if (PeekIoResult() != 0 && !WriteOk(run, IoChannel.failed ? WriteStep::WriteAfter : WriteStep::ReadAfter))
      return false;
    if (EofText(OverflowChannel)) break;
    ReadOverflowLine();
    if (!WriteOk(run, WriteStep::ReadAfter)) return false;
    WriteOneLine(f, Ed.LineBuffer, run);
    if (!WriteOk(run, WriteStep::WriteAfter)) return false;
    ++count;
  }
  return true;
}

// True when the text's file, written in its own form, ends without the line
// end of its last line: the file's last line had none, or the file had no
// lines and the text is still one empty line (an empty file stays empty).
// A DOS text's last line always ends in CR LF, one empty line too.
bool EndsWithoutLineEnd(const FileState& f) {
  if (f.Ends == LineEnds::CrLf) return false;
  if (f.Final == FinalEnd::Unended) return true;
  if (f.Final != FinalEnd::NoLines) return false;
  const LineRec* first = FirstLine(f.TopLine);
  return f.LinesBefore == 0 && f.NextFileLine == 0 && first == f.LastLine && first->len == 0;
}

// Whether a write gives the text its file's own form, or the overflow
// file's, whose every line has its line end.
enum class WrittenFor { File, Overflow };

// Writes every line of the text through the opened output; false when it
// failed (the alert was shown and the output discarded). The new line count
// goes to count.
bool WriteText(FileState& f, int32_t& count, WrittenFor form, WriteRun& run, const LinesAfterWriter* after = nullptr) {
  run.unsound = 0;
  if (!WriteLinesBefore(f, run)) return false;
  for (LineRec* l = FirstLine(f.TopLine); l; l = l->next) {
    if (!LineReadsBackAlike(reinterpret_cast<const char*>(l->text), l->len, f.Ends)) ++run.unsound;
    WriteMemoryLine(IoChannel, l, RulesOf(f));
    if (!WriteOk(run, WriteStep::WriteMemory)) return false;
    if (l == f.LastLine) break;
  }
  count = f.LinesBefore + (f.LastLine ? f.LastLine->number : 0);
  if (!WriteLinesAfter(f, count, after, run)) return false;
  // The last line was written with its line end, whichever way it came.
  if (form == WrittenFor::File && EndsWithoutLineEnd(f)) TakeBackText(IoChannel, LineEndBytes(f.Ends));
  FlushText(IoChannel);
  if (!WriteOk(run, WriteStep::Flush)) return false;
  if (run.output == WriteOutput::Plain) {
    CloseText(IoChannel);
    if (!WriteOk(run, WriteStep::Close)) return false;
  }
  if (f.NextFileLine > 0 || f.LinesBefore > 0) {
    CloseText(OverflowChannel);
    if (Settings.UseOverflow) {
      if (!WriteOk(run, WriteStep::CloseOverflow)) return false;
    } else {
      TextUp.readIoResult();
    }
  }
  return true;
}

// A long write shows how much of the text it has written, on the message
// row before the clock. The text's size is that of its overflow file, or of
// the lines in memory when it has none (near enough for a share).
void BeginWriteMeter(const FileState& f) {
  uint64_t total = 0;
  if (Settings.UseOverflow && (f.LinesBefore > 0 || f.NextFileLine > 0)) total = static_cast<uint64_t>(std::max<int64_t>(HeldFileSize(f.Overflow), 0));
  if (total == 0)
    for (LineRec* l = FirstLine(f.TopLine); l; l = l->next) {
      total += l->len + 2u;
      if (l == f.LastLine) break;
    }
  WorkBeginBytes(total, WorkBytes::Written, WritePercentCol, 24, Settings.ControlColor);
}

}  // namespace

namespace {

// The backup of a save under the text's own name lies beside the file as it
// was named at the load, not in the current directory, which may have
// changed since (and hold another file's backup of that name). backup is
// the name made for the current directory; only its last component counts.
std::string BackupBesideOwnFile(const FileState& f, const std::string& backup) {
  if (backup.empty() || f.Host.dir.empty()) return backup;
  const size_t sep = backup.find_last_of("\\:");
  const std::string beside = DosFromHostArg(f.Host.dir) + "\\" + backup.substr(sep == std::string::npos ? 0 : sep + 1);
  // A directory whose name the DOS rules would read otherwise keeps the old form.
  return HostParentDir(HostPath(beside)) == f.Host.dir ? beside : backup;
}

// The host path of the backup of target (host: its host file), "" for none.
// A DOS text's backup follows the DOS rule (backup); any other text's takes
// the file's whole name as the host spells it, plus the extension.
std::string BackupPath(const FileState& f, bool ownName, const std::string& host, const std::string& backup) {
  if (backup.empty()) return "";
  if (f.Ends == LineEnds::CrLf) return HostPath(ownName ? BackupBesideOwnFile(f, backup) : backup);
  if (ownName && !f.Host.dir.empty() && !f.Host.entry.empty()) return HostBackupPath(f.Host.dir + "/" + f.Host.entry);
  return HostBackupPath(host);
}

}  // namespace

std::string HostBackupPath(const std::string& hostPath) {
  return hostPath + "." + LowerAscii(BackupExtension());
}

TextSave SaveTextAs(FileState& f, const std::string& target, const std::string& backup,
                    bool (*mayGoOnWithoutBackup)()) {
  DiscardIoResult();
  // Under the text's own name the save goes to the file it was loaded
  // from, whatever the name may name by now; another name is looked up now.
  const bool ownName = !f.Host.path.empty() && UpperAscii(target) == UpperAscii(f.FileName);
  const std::string host = ownName ? f.Host.path : TakeHostFile(target).path;
  const HostKind kind = HostKindOf(host);
  if (kind == HostKind::Directory) {
    TextUp.alert("Cannot create file: " + TextUp.ioErrorText(5));
    return TextSave::Failed;
  }
  if (kind == HostKind::Special) {
    // A device or a pipe is never replaced by a plain file.
    TextUp.alert("Not a regular file -- save refused!");
    return TextSave::Failed;
  }
  // A text's file in a directory the user may not write is still saved,
  // into the file itself (its backup then has to be given up).
  BeginSafeSaveAt(IoChannel, target, host, WhenDirRefuses::WriteIntoFile);
  const std::string reason = PendingReasonText();
  int r = IoResult();
  if (r != 0) {
    // Nothing has been written or changed: the editor goes on with the text
    // still marked as changed.
    AbortSafeSave(IoChannel);
    DiscardIoResult();
    TextUp.alert("Cannot create file: " + TextUp.ioErrorText(r) + reason);
    return TextSave::Failed;
  }
  WriteRun run{WriteOutput::Safe};
  SetTextTable(IoChannel, f.Form == TextForm::Utf8 ? &f.Chars : nullptr);
  int32_t count = 0;
  BeginWriteMeter(f);
  bool failed = !WriteText(f, count, WrittenFor::File, run);
  f.UnsoundLines = run.unsound;
  WorkEnd();
  if (!failed) {
    const FileStamp before = HostFileStamp(host);
    CommitEnd end = CommitSafeSaveWithBackupAt(IoChannel, target, BackupPath(f, ownName, host, backup),
                                               LinkedTarget::WriteInPlace);
    if (end == CommitEnd::NoBackup) {
      // The old version cannot be kept: nothing is replaced unless the
      // user says so.
      if (!mayGoOnWithoutBackup()) {
        AbortSafeSave(IoChannel);
        TextUp.readIoResult();
        // The try at the backup changed the file's status time (a second
        // name came and went): no change of the file's own.
        if (UpperAscii(target) == UpperAscii(f.FileName) && SameStamp(before, f.DiskStamp))
          f.DiskStamp = HostFileStamp(host);
        return TextSave::GivenUp;
      }
      CommitSafeSaveWithBackupAt(IoChannel, target, "", LinkedTarget::WriteInPlace);
    }
    failed = !WriteOk(run, WriteStep::Close);
  }
  return failed ? TextSave::Failed : TextSave::Saved;
}

bool RewriteOverflowFile(FileState& f, const std::string& newName, const HeldFile& next,
                         const LinesAfterWriter* after) {
  AssignText(IoChannel, newName);
  OpenHeldText(IoChannel, next, true);
  const std::string reason = PendingReasonText();
  int r = IoResult();
  if (r != 0) {
    if (IsOpen(IoChannel)) CloseText(IoChannel);
    DiscardIoResult();
    TextUp.alert("Cannot create file: " + TextUp.ioErrorText(r) + reason);
    return false;
  }
  WriteRun run{WriteOutput::Plain};
  StartLineIndex(IoChannel);
  int32_t count = 0;
  BeginWriteMeter(f);
  bool failed = !WriteText(f, count, WrittenFor::Overflow, run, after);
  f.UnsoundLines = run.unsound;
  WorkEnd();
  std::vector<uint64_t> index = TakeLineIndex();
  if (failed) return false;
  f.TotalLines = count;
  f.LineIndex = std::move(index);
  return true;
}

bool WriteTextQuietly(FileState& f, const std::string& name, const HeldFile& out) {
  DiscardIoResult();
  AssignText(IoChannel, name);
  OpenHeldText(IoChannel, out, true);
  if (IoResult() != 0) {
    if (IsOpen(IoChannel)) CloseText(IoChannel);
    DiscardIoResult();
    return false;
  }
  WriteRun run{WriteOutput::Plain, true};
  SetTextTable(IoChannel, f.Form == TextForm::Utf8 ? &f.Chars : nullptr);
  int32_t count = 0;
  const bool failed = !WriteText(f, count, WrittenFor::File, run);
  f.UnsoundLines = run.unsound;
  DiscardIoResult();
  return !failed;
}

bool WriteOk(const WriteRun& run, WriteStep step) {
  const std::string reason = PendingReasonText();
  int r = IoResult();
  if (r == 0) return true;
  if (!run.quiet)
    TextUp.alert("Caution: *** Error writing to Disk(" + std::string(1, static_cast<char>(step)) + "-" + std::to_string(r) +
          ") ***" + reason);
  DiscardOutput(run);
  return false;
}

void DiscardOutput(const WriteRun& run) {
  if (run.output == WriteOutput::Safe)
    AbortSafeSave(IoChannel);  // the user's file was never touched: only the new file goes
  else
    CloseText(IoChannel);  // the new overflow file stays held; the overflow store deletes it
  CloseText(OverflowChannel);
  TextUp.readIoResult();
}
