// Commands run from the editor, with the child programs stood in for: the
// stand-in records what would have been started and answers with a code; a
// test may give it work to do while "the child runs" (look at the swap file,
// change it). The screen is caught whenever the editor waits for a key that
// the script does not hold (the pause after a command, the alert).
#pragma once
#include <sys/mman.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "common/child.h"
#include "common/ems.h"
#include "common/heap.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/shell/dos_command.h"
#include "editor/shell/swap.h"

struct ChildCall {
  std::string path;
  std::vector<std::string> args;
};

inline std::vector<ChildCall> ChildCalls;
inline int ChildCode = 0;
inline std::function<void()> WhileChildRuns;
inline int StandInChild(const std::string& path, const std::vector<std::string>& args) {
  ChildCalls.push_back({path, args});
  if (WhileChildRuns) WhileChildRuns();
  return ChildCode;
}

// The screen's 25 rows each time the script ran dry, and the keys typed at
// each of those waits in turn.
inline std::vector<std::vector<std::string>> ScreensAtWait;
inline std::vector<std::vector<KeyCode>> KeysAtWait;
inline bool CatchWait() {
  std::vector<std::string> rows;
  for (int r = 1; r <= ScreenRows; ++r) rows.push_back(ScreenRow(r));
  ScreensAtWait.push_back(rows);
  if (KeysAtWait.empty()) return false;
  for (KeyCode k : KeysAtWait.front()) HeadlessKeys({k});
  KeysAtWait.erase(KeysAtWait.begin());
  return true;
}
// The keys of a text followed by Enter.
inline std::vector<KeyCode> Typed(const std::string& text) {
  std::vector<KeyCode> keys(text.begin(), text.end());
  keys.push_back(Key::Enter);
  return keys;
}

class ShellTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ChildCalls.clear();
    ChildCode = 0;
    WhileChildRuns = nullptr;
    ScreensAtWait.clear();
    KeysAtWait.clear();
    SetChildRunner(StandInChild);
    HeadlessOnDry(CatchWait);
    Settings.SwapFile = false;
  }
  void TearDown() override {
    SetChildRunner(nullptr);
    SetEmsInterface(nullptr);
    SetSwapDiskFree(nullptr);
    SetSwapArea(nullptr, 0);
    ResetSwapState();
    EditorTest::TearDown();
  }

  // F10's work with the keys typed, then keys for each later wait.
  void RunDosCommand(const std::string& typed, std::vector<std::vector<KeyCode>> atWaits = {{' '}}) {
    HeadlessType(typed);
    HeadlessKeys({Key::Enter});
    KeysAtWait = atWaits;
    DosCommand();
  }

  // The screen when the editor first waited after the command.
  const std::vector<std::string>& FirstWait() {
    static const std::vector<std::string> none(ScreenRows, "");
    return ScreensAtWait.empty() ? none : ScreensAtWait.front();
  }
  static std::string Trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

  static off_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
  }
};
