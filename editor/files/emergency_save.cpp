// The emergency save on SIGTERM and SIGHUP.
#include "editor/files/emergency_save.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/free_name.h"
#include "common/host_file.h"
#include "common/ioresult.h"
#include "common/platform.h"
#include "common/video.h"
#include "editor/core/state.h"
#include "editor/text/overflow.h"
#include "editor/text/text_io.h"
#include "editor/text/text_writer.h"

namespace {

constexpr uint8_t ConsoleAttr = 0x07;

// Writes f whole into a new SAV file in dir (the copy named after the host
// file's name); its DOS name, or "" when none could be made or written there.
std::string SaveOneIn(FileState& f, const std::string& dir) {
  const std::string name = dir + "/" + f.Host.path.substr(f.Host.path.find_last_of('/') + 1);
  std::string saved;
  CreateUnderFreeName([&](int attempt) {
    const std::string path = EmergencyName(name, f.Ends, attempt);
    HeldFile out;
    if (!CreateHeldHostFile(out, path)) {
      const int r = IoResult();
      return r == 5 && HostNameTaken(path) ? NameTry::Taken : NameTry::Failed;
    }
    const std::string dosName = DosFromHostPath(out.path);
    if (WriteTextQuietly(f, dosName, out)) {
      ReleaseHeldFile(out);  // kept for the user
      saved = dosName;
      return NameTry::Made;
    }
    DeleteHeldFile(out);
    DiscardIoResult();
    return NameTry::Failed;
  });
  return saved;
}

// Writes f whole into a new SAV file: beside its file, else in the
// temporary directory, else in the home directory (a directory that is
// read-only, gone or full gives way to the next). Its DOS name, or "" when
// none could be made.
std::string SaveOne(FileState& f) {
  if (f.Host.path.empty()) f.Host = TakeHostFile(f.FileName);
  if (f.Host.path.empty()) return "";
  const std::vector<std::string> places = {HostParentDir(f.Host.path), HostTempDir(), HostHomeDir()};
  for (size_t i = 0; i < places.size(); ++i) {
    const std::string& dir = places[i];
    if (dir.empty() || std::find(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(i), dir) !=
                           places.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    const std::string saved = SaveOneIn(f, dir);
    if (!saved.empty()) return saved;
  }
  return "";
}

// The rows a line of the closing text takes: 80 characters a row, never cut.
std::vector<std::string> Rows(const std::string& line) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < line.size(); at += 80) rows.push_back(line.substr(at, 80));
  return rows;
}

}  // namespace

std::string EmergencyName(const std::string& hostPath, LineEnds ends, int attempt) {
  size_t slash = hostPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
  std::string last = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  // A DOS text's copy follows the DOS rule; any other text's keeps its whole
  // name, so that foo.c and foo.h never share one.
  std::string stem = ends == LineEnds::CrLf ? last.substr(0, last.find('.')) : last;
  if (stem.empty()) stem = last;  // a name that begins with "."
  std::string ext = "sav";
  if (attempt > 0 && attempt < 10) ext = "sa" + std::to_string(attempt);
  if (attempt >= 10) ext = "s" + std::to_string(attempt);
  return (dir.empty() ? "" : dir) + "/" + stem + "." + ext;
}

void EmergencySave() {
  if (!TerminationSignal) return;
  // A save or a read that the signal cut short gives its channels up: the
  // new file of a safe save goes, the user's file stays as it was.
  for (TextChannel* ch : {&IoChannel, &OverflowChannel}) {
    if (!IsOpen(*ch)) continue;
    if (!ch->tempPath.empty())
      AbortSafeSave(*ch);
    else
      CloseText(*ch);
  }
  DiscardIoResult();
  std::vector<std::string> report;
  for (FileState* f : {&Ed.Active, &Ed.Other}) {
    if (!f->TopLine || (!f->Modified && !f->OverflowChanged)) continue;
    const std::string saved = SaveOne(*f);
    if (!saved.empty()) {
      report.push_back("Changes to " + f->FileName + " saved in " + saved);
      // The copy holds the work (the next start offers it): the crash
      // journal and the overflow file it needs may go.
      f->Modified = f->OverflowChanged = false;
    } else if (IsHeld(f->Overflow)) {
      // The overflow file stays: it holds the whole text when memory is in
      // step with it, else the text as of its last update.
      report.push_back("Changes to " + f->FileName + " NOT saved; overflow file kept" +
                       (InStep(*f) ? "" : " without the latest changes") + ": " +
                       DosFromHostPath(f->Overflow.path));
      ReleaseHeldFile(f->Overflow);
      f->OverflowName.clear();
    } else {
      report.push_back("Changes to " + f->FileName + " NOT saved");
    }
  }
  if (report.empty()) return;
  // The closing text, as the console would show it: from the top left, a
  // long line going on in the next row.
  ClearScreen(ConsoleAttr);
  int row = 1;
  for (const std::string& line : report)
    for (const std::string& part : Rows(line))
      if (row <= 25) FASTDISPLAY(1, row++, ConsoleAttr, part);
  GotoXY(1, std::min(row, 25));
}
