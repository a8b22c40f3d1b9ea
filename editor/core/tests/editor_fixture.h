// A known editor for behaviour tests: headless presenter, built-in settings,
// a fresh heap of the delivered size, empty state. MakeText builds a chain
// of lines as a load would, without touching files.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/headless.h"
#include "common/heap.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "editor/core/line_store.h"
#include "editor/core/state.h"
#include "editor/screen/screen.h"

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessStart();
    ResetEditorState();
    ResetConfigBlock();
    ApplyParameters();
    HeapInit(HeapSizeBlocks() * HeapBlockBytes);
    Ed.PadCells = std::string(80, '\0');
    InitScreenStack();
  }

  // Frees what the test left in the line store and the saved-screen stack, so
  // the leak checker sees only real leaks.
  void TearDown() override {
    for (FileState* f : {&Ed.Active, &Ed.Other}) {
      if (f->TopLine) FreeLines(f->TopLine, f->LastLine, 1);
      f->TopLine = f->CurLine = f->LastLine = nullptr;
    }
    InitScreenStack();  // gives back saved images a test left on the stack
  }

  // Makes lines the active file's text: TopLine = CurLine = the first line,
  // cursor at the window's top left.
  void MakeText(const std::vector<std::string>& lines, const std::string& name = "TEST.TXT") {
    FileState& f = Ed.Active;
    f.TopLine = f.CurLine = f.LastLine = nullptr;
    std::vector<std::string> text = lines.empty() ? std::vector<std::string>{""} : lines;
    for (const std::string& s : text) {
      LineRec* l = NewLineRec();
      ASSERT_NE(l, nullptr);
      SetLineText(l, s);
      l->prev = f.LastLine;
      if (f.LastLine) f.LastLine->next = l; else f.TopLine = l;
      f.LastLine = l;
    }
    Renumber(f.TopLine, 1);
    f.CurLine = f.TopLine;
    f.FileName = name;
    f.LeftCol = 1;
    f.RightCol = Ed.Win.Right - Ed.Win.Left + 1;
    GotoXY(Ed.Win.Left + 1, Ed.Win.Top);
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
};
