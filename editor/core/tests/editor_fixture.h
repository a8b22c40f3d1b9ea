// A known editor for behaviour tests: headless presenter, built-in settings,
// a fresh heap of the delivered size, empty state. MakeText builds a chain
// of lines as a load would, without touching files; the helpers place the
// cursor, mark blocks and catch the messages of row 24.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/testing/headless.h"
#include "common/heap.h"
#include "common/keyboard.h"
#include "common/platform.h"
#include "common/utf8.h"
#include "common/video.h"
#include "editor/core/commands.h"
#include "editor/text/line_store.h"
#include "editor/core/movement.h"
#include "editor/core/state.h"
#include "editor/core/tests/fresh_editor.h"
#include "editor/screen/screen.h"

// Frees the active text a test built or loaded.
inline void FreeActiveText() { FreeText(Ed.Active); }

// "line 1" .. "line n".
inline std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("line " + std::to_string(i));
  return v;
}

// The keys of UTF-8 text as the terminal's key decoder gives them: a key a
// character. TypeUtf8 queues them.
inline std::vector<KeyCode> Utf8Keys(const std::string& s) {
  std::vector<KeyCode> keys;
  const auto* u = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const int len = DecodeUtf8(u + i, s.size() - i, cp);
    EXPECT_GT(len, 0) << "not UTF-8 at byte " << i;
    if (len <= 0) break;
    keys.push_back(CodePointKey(cp));
    i += static_cast<size_t>(len);
  }
  return keys;
}
inline void TypeUtf8(const std::string& s) {
  for (KeyCode k : Utf8Keys(s)) HeadlessKeys({k});
}

// Row 24 as it stood at each delay while messages are caught: a message
// stands on the row only until its pause ends and the standing text comes
// back.
inline std::vector<std::string> RowsAtDelay;
inline void CaptureDelay(int ms) {
  RowsAtDelay.push_back(ScreenRow(24));
  HeadlessPresenter().delay(ms);
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshEditor();
    RowsAtDelay.clear();
    capture = HeadlessPresenter();
    capture.delay = CaptureDelay;
    // The end of the program gives the display back, so ProgramExit reports it.
    capture.shutdown = [] { SetPresenter(&HeadlessPresenter()); };
  }

  // Frees what the test left in the line store and the saved-screen stack, so
  // the leak checker sees only real leaks.
  void TearDown() override {
    SetPresenter(&HeadlessPresenter());
    ReleaseFiller();
    FreeText(Ed.Active);
    FreeText(Ed.Other);
    InitScreenStack();  // gives back saved images a test left on the stack
    LeaveTempDir();
  }

  // Takes all free memory but `bytes`, for memory that runs short; TearDown
  // gives it back.
  void LeaveFree(uint32_t bytes) {
    fillerSize_ = HeapMaxAvail() - bytes;
    filler_ = HeapGet(fillerSize_, 1);
    ASSERT_NE(filler_, nullptr);
  }
  void ReleaseFiller() {
    if (filler_) HeapRelease(filler_, fillerSize_);
    filler_ = nullptr;
  }

  // Makes a fresh directory under /tmp (dir_) the current one, for a test
  // whose files or directory changes must not touch anything else. TearDown
  // goes back to where the test started and removes it with all it holds.
  void EnterTempDir() {
    char templ[] = "/tmp/rixtestXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void LeaveTempDir() {
    if (dir_.empty()) return;
    std::filesystem::current_path(oldDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }

  // Makes lines the active file's text: TopLine = CurLine = the first line,
  // cursor at the window's top left.
  void MakeText(const std::vector<std::string>& lines, const std::string& name = "TEST.TXT") {
    FileState& f = Ed.Active;
    f.TopLine = f.CurLine = f.LastLine = nullptr;
    std::vector<std::string> text = lines.empty() ? std::vector<std::string>{""} : lines;
    for (const std::string& s : text) ASSERT_NE(AppendLine(f, s), nullptr);
    Renumber(f.TopLine, ChainFrom::First);
    f.CurLine = f.TopLine;
    f.FileName = name;
    SetStandingText(name);  // as the repaint after a load would
    f.LeftCol = 1;
    f.RightCol = Ed.Active.Win.Right - Ed.Active.Win.Left + 1;
    GotoXY(Ed.Active.Win.Left + 1, Ed.Active.Win.Top);
  }

  // The active chain's texts, first line in memory to LastLine.
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (LineRec* l = FirstLine(Ed.Active.TopLine); l; l = l->next) out.push_back(LineText(l));
    return out;
  }

  // Runs f and returns the exit code it ended the program with, or -1.
  template <class F>
  int ExitCodeOf(F f) {
    try {
      f();
    } catch (const HeadlessExit& e) {
      return e.code;
    }
    return -1;
  }

  // Messages become visible to the test: each delay adds row 24 to RowsAtDelay.
  void CaptureMessages() { SetPresenter(&capture); }

  // Line n of the chain in memory, nullptr when it is not there.
  LineRec* LineNo(int n) {
    LineRec* l = FirstLine(Ed.Active.TopLine);
    while (l && l->number != n) l = l->next;
    return l;
  }

  // Window from line top, cursor on screen (col, row), view from leftCol.
  void Place(int top, int row, int col, int leftCol) {
    Ed.Active.TopLine = LineNo(top);
    Ed.Active.CurLine = LineNo(top + row - Ed.Active.Win.Top);
    ASSERT_NE(Ed.Active.CurLine, nullptr);
    SetLeftCol(Ed.Active, leftCol);
    GotoXY(col, row);
  }

  // Each key through the command table, as the main loop dispatches it.
  void Press(const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) PerformCommand(k);
  }

  // A marked block from (sLine, sCol) to (eLine, eCol), by line numbers.
  void Mark(int sLine, int sCol, int eLine, int eCol) {
    Ed.BlockStart = LineNo(sLine);
    Ed.BlockEnd = LineNo(eLine);
    Ed.BlockStartCol = sCol;
    Ed.BlockEndCol = eCol;
    Ed.Active.BlockMarked = true;
  }

  // The headless presenter with delays caught (see CaptureMessages); tests
  // may change its other entries.
  Presenter capture{};
  std::filesystem::path dir_, oldDir_;  // see EnterTempDir
  void* filler_ = nullptr;              // see LeaveFree
  uint32_t fillerSize_ = 0;
};
