// The customizer under the headless presenter, in a temporary directory of
// its own: a key script in, screen cells and file bytes out.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/testing/file_faults.h"
#include "common/testing/headless.h"
#include "common/keyboard.h"
#include "common/tests/temp_dir.h"
#include "common/video.h"
#include "config/config_block.h"
#include "customizer/console.h"
#include "customizer/flow.h"
#include "customizer/state.h"
#include "customizer/windows.h"

// Where the block's parameter words lie in a program: after the start
// marker (with its length byte) and the key map. npos when there is none.
inline size_t ParamWordsAt(const std::string& exe) {
  size_t m = exe.find(std::string("\x0dStartKeyTable", 14));
  return m == std::string::npos ? m : m + 14 + 776;
}
inline size_t HeapFieldAt(const std::string& exe) {
  size_t m = exe.find("RIXHeapBlocks");
  return m == std::string::npos ? m : m + 13;
}
inline int WordAt(const std::string& s, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8));
}
// The offsets at which two files differ (the longer one's tail counts too).
inline std::vector<size_t> Differences(const std::string& a, const std::string& b) {
  std::vector<size_t> d;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) d.push_back(i);
  return d;
}

// The screens as they stood whenever the program waited for a key: a
// message in a window that is gone by the end is seen here.
inline std::vector<std::vector<uint8_t>> ScreensAtKeyWait;
inline std::vector<int> DelaysMs;
inline const Presenter& WatchingPresenter() {
  static Presenter p = [] {
    Presenter q = HeadlessPresenter();
    q.waitInput = [](int timeoutMs) {
      if (timeoutMs != 0) ScreensAtKeyWait.emplace_back(VideoMemory, VideoMemory + sizeof VideoMemory);
      HeadlessPresenter().waitInput(timeoutMs);
    };
    q.delay = [](int ms) {
      DelaysMs.push_back(ms);
      HeadlessPresenter().delay(ms);
    };
    // The end of the program gives the display back: from then on the
    // headless presenter is current again, so ProgramExit reports the exit.
    q.shutdown = [] { SetPresenter(&HeadlessPresenter()); };
    return q;
  }();
  return p;
}
inline std::string RowIn(const std::vector<uint8_t>& screen, int row) {
  std::string s;
  for (int c = 1; c <= ScreenCols; ++c) {
    char ch = static_cast<char>(screen[((row - 1) * ScreenCols + c - 1) * 2]);
    s += ch == 0 ? ' ' : ch;
  }
  return s;
}

class CustomizerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    HeadlessStart();
    ScreensAtKeyWait.clear();
    DelaysMs.clear();
    SetPresenter(&WatchingPresenter());
    ResetCustomizer();
  }
  // The key wait at which some row showed the text, -1 when none did.
  static int SeenAt(const std::string& text, int from = 0) {
    for (size_t i = static_cast<size_t>(from); i < ScreensAtKeyWait.size(); ++i)
      for (int r = 1; r <= ScreenRows; ++r)
        if (RowIn(ScreensAtKeyWait[i], r).find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
  static bool Seen(const std::string& text) { return SeenAt(text) >= 0; }
  void TearDown() override {
    ClearFileFaults();
    SetPresenter(&HeadlessPresenter());
    TempDirTest::TearDown();
  }

  // A stand-in for the editor's program: filler, the configuration block as
  // the editor carries it (with the given parameter words changed), more
  // filler, the heap-size field, and a tail.
  static std::string FakeEditor(std::vector<std::pair<int, int16_t>> params = {}, uint16_t heapBlocks = 181,
                                size_t lead = SkipThisMuchDefault + 300) {
    ResetConfigBlock();
    for (auto [n, v] : params) SetParamWord(n, v);
    std::string exe(lead, '\x1a');  // Ctrl-Z bytes: a program is no text
    exe.append(reinterpret_cast<const char*>(&ConfigData), sizeof ConfigData);
    ResetConfigBlock();
    exe += std::string(40, '\0') + "RIXHeapBlocks";
    exe += static_cast<char>(heapBlocks & 0xFF);
    exe += static_cast<char>(heapBlocks >> 8);
    exe += std::string(333, '\x7f');
    return exe;
  }
  // The fake editor as an executable file of the current directory.
  static void PutEditor(const std::string& name, const std::string& bytes, mode_t mode = 0755) {
    Put(name, bytes);
    chmod(name.c_str(), mode);
  }

  // Runs the customizer to its end; the exit code, or -1 when the key script
  // ran dry first (the test then fails).
  int Run(std::vector<std::string> args = {}) {
    SetPresenter(&WatchingPresenter());
    try {
      RunCustomizer(args);
    } catch (const HeadlessExit& e) {
      return e.code;
    } catch (const HeadlessScriptDry&) {
      ADD_FAILURE() << "the key script ran dry; the screen:\n" << Dump();
    }
    return -1;
  }
  // Runs an operation that ends the program; its exit code, -1 when it
  // returned, -2 when the script ran dry.
  template <typename F>
  int ExitOf(F f) {
    try {
      f();
    } catch (const HeadlessExit& e) {
      return e.code;
    } catch (const HeadlessScriptDry&) {
      ADD_FAILURE() << "the key script ran dry; the screen:\n" << Dump();
      return -2;
    }
    return -1;
  }

  static void Keys(std::initializer_list<KeyCode> keys) { HeadlessKeys(keys); }
  // A typed line: the text, then Enter.
  static void Line(const std::string& text) {
    HeadlessType(text);
    HeadlessKeys({Key::Enter});
  }

  static std::string Dump() {
    std::string s;
    for (int r = 1; r <= ScreenRows; ++r) s += ScreenRow(r) + "|\n";
    return s;
  }
  // True when some row of the screen holds the text.
  static bool OnScreen(const std::string& text) {
    for (int r = 1; r <= ScreenRows; ++r)
      if (ScreenRow(r).find(text) != std::string::npos) return true;
    return false;
  }
  static std::vector<uint8_t> Snapshot() { return std::vector<uint8_t>(VideoMemory, VideoMemory + sizeof VideoMemory); }
};
