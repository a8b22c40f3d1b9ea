// The emergency save on SIGTERM and SIGHUP.
#include "editor/files/emergency_save.h"

#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/free_name.h"
#include "common/ioresult.h"
#include "common/platform.h"
#include "common/video.h"
#include "editor/core/state.h"
#include "editor/text/text_io.h"
#include "editor/text/text_writer.h"

namespace {

constexpr uint8_t ConsoleAttr = 0x07;

// Writes f whole into a new SAV file; its DOS name, or "" when none could
// be made or written.
std::string SaveOne(FileState& f) {
  if (f.Host.path.empty()) f.Host = TakeHostFile(f.FileName);
  if (f.Host.path.empty()) return "";
  std::string saved;
  CreateUnderFreeName([&](int attempt) {
    const std::string path = EmergencyName(f.Host.path, attempt);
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

}  // namespace

std::string EmergencyName(const std::string& hostPath, int attempt) {
  size_t slash = hostPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
  std::string last = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  std::string stem = last.substr(0, last.find('.'));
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
      // The overflow file holds the text as of its last update: it stays.
      report.push_back("Changes to " + f->FileName + " NOT saved; overflow file kept: " +
                       DosFromHostPath(f->Overflow.path));
      ReleaseHeldFile(f->Overflow);
      f->OverflowName.clear();
    } else {
      report.push_back("Changes to " + f->FileName + " NOT saved");
    }
  }
  if (report.empty()) return;
  // The closing text, as the console would show it: from the top left.
  ClearScreen(ConsoleAttr);
  int row = 1;
  for (const std::string& line : report) FASTDISPLAY(1, row++, ConsoleAttr, line.substr(0, 80));
  GotoXY(1, row);
}
