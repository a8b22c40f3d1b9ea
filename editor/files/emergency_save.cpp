// The emergency save on SIGTERM and SIGHUP.
#include "editor/files/emergency_save.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/filestamp.h"
#include "common/file_identity.h"
#include "common/free_name.h"
#include "common/host_file.h"
#include "common/ioresult.h"
#include "common/platform.h"
#include "common/terminal.h"
#include "common/utf8.h"
#include "common/video.h"
#include "editor/core/state.h"
#include "editor/files/journal.h"
#include "editor/text/overflow.h"
#include "editor/text/text_io.h"
#include "editor/text/text_writer.h"

namespace {

constexpr uint8_t ConsoleAttr = 0x07;

constexpr const char* RecordHead = "rix24 emergency copy\n";
// Bytes of a record read at most: its head, five numbers and a host path.
constexpr int64_t RecordMax = 8192;

std::string RecordName(const std::string& copyPath) { return copyPath + ".id"; }

// The record of a copy away from its file: the copy (device, inode) and the
// file it belongs to (whether there was one, its device and inode, its path).
std::string RecordOf(const HeldFile& copy, const HostFileId& file) {
  return std::string(RecordHead) + std::to_string(copy.dev) + " " + std::to_string(copy.ino) + " " +
         (file.present ? "1 " : "0 ") + std::to_string(file.dev) + " " + std::to_string(file.ino) + "\n" + file.path;
}

// Writes f whole into a new SAV file in dir (the copy named after the host
// file's name), away from its file with its record; its DOS name, or "" when
// none could be made or written there.
std::string SaveOneIn(FileState& f, const std::string& dir, bool beside) {
  const std::string name = dir + "/" + f.Host.path.substr(f.Host.path.find_last_of('/') + 1);
  std::string saved;
  CreateUnderFreeName([&](int attempt) {
    const std::string path = EmergencyName(name, f.Ends, attempt);
    HeldFile out, record;
    if (!CreateHeldHostFile(out, path)) {
      const int r = IoResult();
      return r == 5 && HostNameTaken(path) ? NameTry::Taken : NameTry::Failed;
    }
    // Made with the copy, so that a name someone else holds is never the
    // record of this copy: the pair goes under the next name then.
    if (!beside && !CreateHeldHostFile(record, RecordName(path))) {
      const int r = IoResult();
      DeleteHeldFile(out);
      DiscardIoResult();
      return r == 5 && HostNameTaken(RecordName(path)) ? NameTry::Taken : NameTry::Failed;
    }
    const std::string dosName = DosFromHostPath(out.path);
    if (WriteTextQuietly(f, dosName, out)) {
      if (IsHeld(record)) {
        const std::string text = RecordOf(out, f.Host);
        if (WriteHeldAt(record, 0, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
          ReleaseHeldFile(record);
        else
          DeleteHeldFile(record);  // the copy is kept and named; only not offered
        DiscardIoResult();
      }
      ReleaseHeldFile(out);  // kept for the user
      saved = dosName;
      return NameTry::Made;
    }
    DeleteHeldFile(out);
    DeleteHeldFile(record);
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
  const std::vector<std::string> places = EmergencyPlaces(f.Host.path);
  for (size_t i = 0; i < places.size(); ++i) {
    const std::string saved = SaveOneIn(f, places[i], places[i] == HostParentDir(f.Host.path));
    if (!saved.empty()) return saved;
  }
  return "";
}

// The rows a line of the closing text takes: 80 characters a row, never cut
// (a file name in it is UTF-8, a cell a character).
std::vector<std::string> Rows(const std::string& line) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < line.size();) {
    const size_t n = Utf8CellBytes(line.substr(at), 80);
    rows.push_back(line.substr(at, n));
    at += n;
  }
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

std::vector<std::string> EmergencyPlaces(const std::string& hostPath) {
  std::vector<std::string> places;
  for (const std::string& dir : {HostParentDir(hostPath), HostTempDir(), HostHomeDir()})
    if (!dir.empty() && std::find(places.begin(), places.end(), dir) == places.end()) places.push_back(dir);
  return places;
}

bool IsEmergencyCopyOf(const std::string& copyPath, const std::string& hostPath) {
  HeldFile copy;
  if (!OpenOwnFile(copy, copyPath, false)) return false;
  const uint64_t copyDev = copy.dev, copyIno = copy.ino;
  ReleaseHeldFile(copy);
  if (HostParentDir(copyPath) == HostParentDir(hostPath)) return true;  // beside its file: its name says it
  HeldFile record;
  if (!OpenOwnFile(record, RecordName(copyPath), true)) return false;
  const int64_t size = HeldFileSize(record);
  std::string text(size > 0 && size <= RecordMax ? static_cast<size_t>(size) : 0, '\0');
  const bool read = !text.empty() && ReadHeldAt(record, 0, reinterpret_cast<uint8_t*>(text.data()), text.size());
  ReleaseHeldFile(record);
  const size_t head = std::string(RecordHead).size();
  if (!read || text.compare(0, head, RecordHead) != 0) return false;
  const size_t end = text.find('\n', head);
  if (end == std::string::npos) return false;
  unsigned long long cDev = 0, cIno = 0, fDev = 0, fIno = 0;
  int present = 0;
  if (std::sscanf(text.substr(head, end - head).c_str(), "%llu %llu %d %llu %llu", &cDev, &cIno, &present, &fDev,
                  &fIno) != 5)
    return false;
  if (cDev != copyDev || cIno != copyIno || text.substr(end + 1) != hostPath) return false;
  // The file at that path now is the one the copy was made of (a file put
  // there since is another file, unless either is missing to compare).
  const FileStamp now = HostFileStamp(hostPath);
  return !present || !now.exists || (now.device == fDev && now.inode == fIno);
}

void RemoveEmergencyCopy(const std::string& copyPath) {
  for (const std::string& p : {copyPath, RecordName(copyPath)}) {
    HeldFile h;
    if (OpenOwnFile(h, p, false)) DeleteHeldFile(h);
  }
  DiscardIoResult();  // gone already: nothing to say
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
    } else if (JournalsOn() && WriteJournalNow(*f)) {
      // No copy anywhere (a name with no room for the copy's extension, no
      // place that takes a file), but the crash journal holds the work, and
      // the next start offers it back.
      report.push_back("Changes to " + f->FileName + " kept in the crash journal for the next start");
    } else {
      report.push_back("Changes to " + f->FileName + " NOT saved");
    }
  }
  if (report.empty()) return;
  // The closing text, as the console would show it: from the top left, a
  // long line going on in the next row. A terminal still lent (the pause
  // after a command) is taken back first, or the text would never be shown.
  TerminalResume();
  ClearScreen(ConsoleAttr);
  int row = 1;
  for (const std::string& line : report)
    for (const std::string& part : Rows(line))
      if (row <= 25) DisplayUtf8(1, row++, ConsoleAttr, part);
  GotoXY(1, std::min(row, 25));
}
