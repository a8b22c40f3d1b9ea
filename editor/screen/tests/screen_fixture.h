// The editor fixture with distinct colours for the screen layer, so that a
// cell written in the wrong colour shows, whatever the built-in values are.
#pragma once
#include <vector>

#include "editor/core/tests/editor_fixture.h"

// Screens as they stood whenever the program waited: at each delay and at
// each wait for a key. A box that is gone again by the time the operation
// returns is seen here.
struct WaitSpy {
  std::vector<std::vector<uint8_t>> atDelay;
  std::vector<int> delayMs;
  std::vector<std::vector<uint8_t>> atKeyWait;
  std::vector<int> cursorColAtKeyWait;
  std::vector<CursorState> cursorAtKeyWait;
};
inline WaitSpy Spy;

inline std::vector<uint8_t> Snapshot() { return std::vector<uint8_t>(VideoMemory, VideoMemory + sizeof VideoMemory); }
inline uint8_t CharIn(const std::vector<uint8_t>& s, int col, int row) { return s[((row - 1) * 80 + col - 1) * 2]; }
inline uint8_t AttrIn(const std::vector<uint8_t>& s, int col, int row) { return s[((row - 1) * 80 + col - 1) * 2 + 1]; }
inline std::string TextIn(const std::vector<uint8_t>& s, int row, int c1, int c2) {
  std::string t;
  for (int c = c1; c <= c2; ++c) t += static_cast<char>(CharIn(s, c, row));
  return t;
}

inline void SpyDelay(int ms) {
  Spy.atDelay.push_back(Snapshot());
  Spy.delayMs.push_back(ms);
  HeadlessPresenter().delay(ms);
}
inline void SpyWaitInput(int timeoutMs) {
  Spy.atKeyWait.push_back(Snapshot());
  Spy.cursorColAtKeyWait.push_back(WhereX());
  Spy.cursorAtKeyWait.push_back(Cursor);
  HeadlessPresenter().waitInput(timeoutMs);
}
inline const Presenter& SpyPresenter() {
  static Presenter p = [] {
    Presenter q = HeadlessPresenter();
    q.delay = SpyDelay;
    q.waitInput = SpyWaitInput;
    // The end of the program gives the display back: from then on the
    // headless presenter is current again, so ProgramExit reports the exit.
    q.shutdown = [] { SetPresenter(&HeadlessPresenter()); };
    return q;
  }();
  return p;
}

class ScreenTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Settings.MessageDelay = 1998;
    Settings.ExplodeFrames = false;
    Settings.ControlColor = 0x30;
    Settings.AlarmHi = 0x4F;
    Settings.AlarmLo = 0x4E;
    Settings.AlarmBorder = 0x4C;
    Settings.TitleHi = 0x1E;
    Settings.TitleLo = 0x71;
    Settings.TitleBorder = 0x1B;
    Spy = WaitSpy{};
  }
  // The active chain goes back to the heap (the sanitizers watch for leaks).
  void TearDown() override {
    FreeLines(Ed.Active.TopLine, nullptr, ChainFrom::First);
    Ed.Active.TopLine = Ed.Active.CurLine = Ed.Active.LastLine = nullptr;
    SetPresenter(&HeadlessPresenter());
  }
  // Records the screen at every wait.
  void UseSpy() { SetPresenter(&SpyPresenter()); }

  // Fills the screen with a pattern that no operation writes by itself.
  void FillPattern() {
    for (int i = 0; i < ScreenCells; ++i) StoreCell(i, static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 7 + 1));
  }
  static uint8_t PatternChar(int col, int row) { return static_cast<uint8_t>('a' + ((row - 1) * 80 + col - 1) % 26); }
};
