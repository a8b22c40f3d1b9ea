// The set-up the behaviour tests and the benchmarks share, without the test
// framework: a fresh editor (headless presenter, built-in settings, a heap of
// the delivered size, empty state) and the chain of lines a load would build.
#pragma once
#include <string>

#include "common/testing/headless.h"
#include "common/heap.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/startup.h"
#include "editor/core/state.h"
#include "editor/screen/screen.h"

inline void FreshEditor() {
  HeadlessStart();
  ResetConfigBlock();  // tests change the block; the program reads it as built
  ResetEditor();
}

// Puts a new line holding text at the end of f's chain; nullptr when the
// heap has no room for it (the chain is left as it was). Numbers are left
// to a Renumber once the chain is built.
inline LineRec* AppendLine(FileState& f, const std::string& text) {
  LineRec* l = NewLineRec();
  if (!l) return nullptr;
  StoreLineText(l, text);
  l->prev = f.LastLine;
  if (f.LastLine) f.LastLine->next = l; else f.TopLine = l;
  f.LastLine = l;
  return l;
}

// Gives back f's chain and empties it.
inline void FreeText(FileState& f) {
  if (f.TopLine) FreeLines(f.TopLine, f.LastLine, ChainFrom::First);
  f.TopLine = f.CurLine = f.LastLine = nullptr;
}
