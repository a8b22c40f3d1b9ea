/*
 * Takes and frees line records and edits the linked chain they form, where a line's number is its
 * place in memory. Insertion and deletion go through InsertLine, RemoveLine and CutLine; the code
 * here moves the cursor line, the window's top line and the screen cursor to match.
 */
#include "editor/text/line_store.h"

#include <cstring>

#include "common/heap.h"
#include "common/video.h"
#include "editor/text/text_change.h"
#include "editor/text/text_hooks.h"

LineRec* NewLineRec() {
  auto* l = static_cast<LineRec*>(HeapGet(static_cast<uint32_t>(Ed.LineRecSize), sizeof(LineRec)));
  if (!l) return nullptr;
  std::memset(l, 0, sizeof(LineRec));
  return l;
}

void FreeLineRec(LineRec* l) { HeapRelease(l, static_cast<uint32_t>(Ed.LineRecSize)); }

LineRec* FirstLine(LineRec* l) {
  if (!l) return nullptr;
  while (l->prev) l = l->prev;
  return l;
}

bool LineInChain(const LineRec* first, const LineRec* l) {
  for (const LineRec* p = first; p; p = p->next)
    if (p == l) return true;
  return false;
}

void Renumber(LineRec* start, ChainFrom from) {
  if (!start) return;
  if (from == ChainFrom::First) start = FirstLine(start);
  int32_t n = start->prev ? start->prev->number + 1 : 1;
  for (LineRec* l = start; l; l = l->next) l->number = n++;
}

void FreeLines(LineRec* first, LineRec* stop, ChainFrom from) {
  if (!first) return;
  if (from == ChainFrom::First) first = FirstLine(first);
  LineRec* l = first;
  while (l) {
    // The link and the test for stop are taken before the record is freed. A stop that is never
    // met, such as nullptr, frees the chain to its end.
    LineRec* next = l->next;
    bool last = (l == stop);
    FreeLineRec(l);
    if (last) break;
    l = next;
  }
}

void ClearBlock() {
  Ed.Active.BlockMarked = false;
  Ed.BlockStartCol = Ed.BlockEndCol = 0;
  Ed.BlockStart = Ed.BlockEnd = nullptr;
}

void InsertLineAfter() {
  FileState& f = Ed.Active;
  if (LineRec* l = InsertLine(f, f.CurLine, {})) f.CurLine = l;
}

LineRec* DeleteLine(LineRec* l) {
  FileState& f = Ed.Active;
  LineRec* result;
  // The only line in memory is emptied and kept, so the result is never nullptr.
  if (l->number == 1 && !l->next) {
    CutLine(f, l, 0);
    result = l;
  } else if (l->number == 1) {
    result = l->next;
    RemoveLine(f, l);
    f.TopLine = result;
  } else {
    LineRec* p = l->prev;
    if (l == f.LastLine && l == f.CurLine) {
      if (f.TopLine->number > 1)
        f.TopLine = f.TopLine->prev;
      else
        GotoXY(WhereX(), WhereY() - 1);
    }
    if (l->next) {
      if (l == f.TopLine) f.TopLine = l->next;
      result = l->next;
    } else {
      if (l == f.TopLine) f.TopLine = p;
      result = p;
    }
    RemoveLine(f, l);
  }
  TextUp.paintActiveWindow();
  f.Modified = true;
  return result;
}
