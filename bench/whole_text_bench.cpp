// Find and replace through texts far larger than memory, in the delivered
// heap, driven through the main loop as the user types them (the answers are
// in the key script before the clock starts, so the time is that from the
// Enter at the last prompt to the window painted on the match):
// - F7 F of a string that occurs once, in the last line of a 1 GB text,
//   beside `grep -c` of the same string in the same file;
// - F7 P from the last line of a string that occurs once, in the first line
//   (the search back to the start of the text), beside `grep -c` of it;
// - F8 R with option A of a string in every 100th line of a 100 MB text:
//   the time to the last replacement on the screen and the peak resident
//   memory, beside `sed` writing the replaced text into a new file.
// Makes its texts (lines of 60..100 characters with CR LF) in a temporary
// directory: $TMPDIR or /tmp, or the directory given as the first argument.
// The argument "small" makes the 1 GB text 100 MB, for a quick look.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "common/dosname.h"
#include "common/keyboard.h"
#include "editor/core/commands.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"

namespace {

// The benchmark's text: the first line holds `first`, every 100th line
// `every` (when not empty), and a last line after them holds `last`.
void MakeText(const std::string& path, uint64_t bytes, const std::string& first, const std::string& last,
              const std::string& every) {
  WriteNumberedText(path, bytes, 7, [&](uint64_t n) {
    if (n == 1) return first;
    return n % 100 == 0 ? every : std::string();
  });
  std::ofstream(path, std::ios::binary | std::ios::app) << "the very last line " << last << "\r\n";
}

// The time of a shell command, and the peak resident memory of the
// processes it ran (KB).
struct Command {
  double seconds;
  long peakKb;
  std::string out;
};
Command Run(const std::string& cmd) {
  Command c{};
  auto t0 = Clock::now();
  FILE* p = popen(cmd.c_str(), "r");
  char buf[256];
  while (p && fgets(buf, sizeof buf, p)) c.out += buf;
  if (p) pclose(p);
  c.seconds = Seconds(t0);
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  c.peakKb = ru.ru_maxrss;
  while (!c.out.empty() && c.out.back() == '\n') c.out.pop_back();
  return c;
}

// The peak resident memory of this process since the last reset (KB); the
// reset makes the next figure that of the next piece of work alone.
long PeakKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmHWM:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Load(const std::string& dosName) {
  FreshEditor();
  Settings.UseOverflow = true;
  Ed.Args = {dosName};
  Ed.UseCommandLineName = true;
  EnterFileName();
}

// A menu key, its option and the answers, each ended by Enter, run through
// the main loop; the seconds it took.
double Keys(KeyCode menu, KeyCode option, std::initializer_list<std::string> answers) {
  HeadlessKeys({menu, option});
  for (const std::string& a : answers) {
    HeadlessType(a);
    HeadlessKeys({Key::Enter});
  }
  auto t0 = Clock::now();
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  return Seconds(t0);
}

int32_t CursorLine() { return Ed.Active.LinesBefore + Ed.Active.CurLine->number; }

void Unload() {
  FileState& f = Ed.Active;
  FreeLines(f.TopLine, f.LastLine, ChainFrom::First);
  f.TopLine = nullptr;
  DeleteOverflowFiles();
}

void Finds(const std::string& dir, uint64_t bytes, const char* label) {
  const std::string first = "FirstOnlyHere", last = "LastOnlyHere";
  const std::string src = dir + "/find.txt";
  MakeText(src, bytes, first, last, "");
  Run("cat '" + src + "' > /dev/null");  // the file in the page cache, for grep as for the editor
  Load("FIND.TXT");
  const int32_t total = Ed.Active.TotalLines;
  // The first look also brings the overflow file into the page cache.
  const Command grepLast = Run("grep -c " + last + " '" + src + "'");
  ResetPeak();
  const double forward = Keys(Key::F7, 'F', {last, ""});
  const long forwardKb = PeakKb();
  const bool atLast = CursorLine() == total;
  const Command grepFirst = Run("grep -c " + first + " '" + src + "'");
  // The string of the first line, given with F from the last line (nothing
  // follows it there), then searched for backward with P.
  Keys(Key::F7, 'F', {first, ""});
  ResetPeak();
  const double back = Keys(Key::F7, 'P', {});
  const long backKb = PeakKb();
  const bool atFirst = CursorLine() == 1;
  std::printf("%-6s %d lines; find forward to the last line %7.3f s  (grep -c %6.3f s, %4.2fx)%s; peak RSS %ld KB\n",
              label, total, forward, grepLast.seconds, forward / grepLast.seconds, atLast ? "" : "  NOT FOUND",
              forwardKb);
  std::printf("%-6s find backward from the end to the first line %7.3f s  (grep -c %6.3f s, %4.2fx)%s; peak RSS %ld KB\n",
              label, back, grepFirst.seconds, back / grepFirst.seconds, atFirst ? "" : "  NOT FOUND", backKb);
  std::fflush(stdout);
  Unload();
  std::filesystem::remove(src);
}

void ReplaceAll(const std::string& dir, uint64_t bytes, const char* label) {
  const std::string src = dir + "/repl.txt";
  MakeText(src, bytes, "", "", "OldWord");
  Run("cat '" + src + "' > /dev/null");
  const Command sed = Run("sed 's/OldWord/NewWords/' '" + src + "' > '" + dir + "/sed.txt'");
  const Command expected = Run("grep -c NewWords '" + dir + "/sed.txt'");
  std::filesystem::remove(dir + "/sed.txt");
  Load("REPL.TXT");
  ResetPeak();
  const double t = Keys(Key::F8, 'R', {"OldWord", "A", "NewWords"});
  const long peak = PeakKb();
  const int32_t at = CursorLine(), total = Ed.Active.TotalLines;
  const Command done = Run("grep -c NewWords '" + HostPath(Ed.Active.OverflowName) + "'");
  std::printf("%-6s replace-all in every 100th line %7.3f s, peak RSS %ld KB  (sed to a new file %6.3f s, %4.2fx, "
              "peak RSS %ld KB); %s of %s lines replaced, the cursor on line %d%s\n",
              label, t, peak, sed.seconds, t / sed.seconds, sed.peakKb, done.out.c_str(), expected.out.c_str(), at,
              at == total / 100 * 100 ? "" : "  NOT ON THE LAST REPLACEMENT");
  std::fflush(stdout);
  Unload();
  std::filesystem::remove(src);
}

}  // namespace

int main(int argc, char** argv) {
  const bool small = argc > 1 && std::string(argv[1]) == "small";
  const int dirArg = small ? 2 : 1;
  const std::string dir = EnterBenchDir(argc > dirArg ? argv[dirArg] : nullptr);
  if (dir.empty()) return 1;
  std::printf("Find and replace through the whole text, heap of %u blocks\n", HeapSizeBlocks());
  Finds(dir, small ? 100ull << 20 : 1ull << 30, small ? "100MB" : "1GB");
  ReplaceAll(dir, 100ull << 20, "100MB");
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
