// Time of the directory window listing a directory of 5000 files up to its
// first page (mask typed, every entry found, read, sorted and the page
// painted, the window waiting for a key), beside `ls -f | wc -l` of the same
// directory in the same run. Both are medians of several runs with the
// directory in the page cache.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/keyboard.h"
#include "common/testing/headless.h"
#include "config/settings.h"
#include "editor/files/directory.h"

namespace {

constexpr int Files = 5000;
constexpr int Runs = 7;

Clock::time_point firstPageShown;
bool StopAtFirstPage() {
  firstPageShown = Clock::now();
  HeadlessKeys({Key::Esc});
  return true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  char tmpl[] = "/tmp/rixdirbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::filesystem::path dir = tmpl;
  for (int i = 0; i < Files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%05d.txt", i);
    std::ofstream(dir / name) << i;
  }
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  std::vector<double> ls, window;
  long counted = 0;
  for (int r = 0; r < Runs; ++r) {
    const Clock::time_point t0 = Clock::now();
    FILE* p = popen("ls -f | wc -l", "r");
    if (!p || std::fscanf(p, "%ld", &counted) != 1) return 1;
    pclose(p);
    ls.push_back(Ms(Clock::now() - t0));

    FreshEditor();
    Settings.ExplodeFrames = false;
    HeadlessKeys({Key::Enter});  // the proposed mask, *.*
    HeadlessOnDry(StopAtFirstPage);
    const Clock::time_point t1 = Clock::now();
    const std::string picked = DirectoryWindow();
    window.push_back(Ms(firstPageShown - t1));
    if (picked != "\x1b") return 1;
  }

  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  std::printf("directory of %d files (ls -f | wc -l counts %ld entries)\n", Files, counted);
  std::printf("  ls -f | wc -l                      %8.2f ms (median of %d)\n", Median(ls), Runs);
  std::printf("  directory window to its first page %8.2f ms (median of %d)\n", Median(window), Runs);
  return 0;
}
