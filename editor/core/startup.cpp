// Start-up of the editor: the line length, the sizes of the line store, the
// screen layer's reserve, the parameter file, the memory checks, the first
// file, and then the main loop until the user quits.
#include "editor/core/startup.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "common/numbers.h"
#include "common/platform.h"
#include "common/video.h"
#include "config/param_file.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/text/line_store.h"
#include "editor/core/state.h"
#include "editor/text/text_change.h"
#include "editor/core/undo.h"
#include "editor/core/view.h"
#include "editor/files/emergency_save.h"
#include "editor/files/journal.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/text_hooks.h"
#include "editor/text/text_io.h"
#include "editor/screen/block_question.h"
#include "editor/screen/check_io.h"
#include "editor/screen/screen.h"
#include "editor/shell/swap.h"
#include "editor/screen/normal_end.h"
#include "editor/screen/title.h"

namespace {

// Plain console output at the cursor in the current text attribute (the
// cleared screen's 0x07), as the program writes before it has a screen.
constexpr uint8_t ConsoleAttr = 0x07;
void ConsoleWrite(const std::string& text) {
  FASTDISPLAY(WhereX(), WhereY(), ConsoleAttr, text);
  GotoXY(WhereX() + static_cast<int>(text.size()), WhereY());
}
void ConsoleLineEnd() { GotoXY(1, WhereY() < ScreenRows ? WhereY() + 1 : ScreenRows); }

[[noreturn]] void LineLengthExit(const std::string& arg, int32_t value) {
  ClearScreen(ConsoleAttr);
  ConsoleLineEnd();
  ConsoleWrite("Text Line Length Must Be Between 80 and 240 Characters - Correct and Retry");
  ConsoleLineEnd();
  ConsoleLineEnd();
  // The code is the low 8 bits (all the operating system keeps) of the
  // number given, all of it, though only its first 4 characters were
  // checked; a value that gives 0 there (not a number, 0, 256) would read
  // as success, so it ends with 2, the code of a command-line error.
  int64_t given = value;
  if (!ParseWhole(arg, INT64_MAX, given)) given = value;
  const int code = static_cast<int>(given & 0xFF);
  ProgramExit(code != 0 ? code : 2);
}

[[noreturn]] void NoMemoryExit() {
  ClearScreen(ConsoleAttr);
  GotoXY(1, 2);
  FASTDISPLAY(1, 2, Settings.AlarmHi, "Insufficient memory for files!");
  ProgramExit(1);
}

void WarnParameter(int paramNo) { Alert("Warning: Value for Parameter #" + std::to_string(paramNo) + " invalid!"); }

// A command-line number: the first 4 characters of the parameter.
bool ConvertParameter(const std::string& arg, int32_t& value) { return ConvertNumber(arg.substr(0, 4), value); }

}  // namespace

void ReleaseLineBudget() {
  for (void* b : Ed.BudgetBlocks) HeapRelease(b, Ed.BudgetBlockSize);
  Ed.BudgetBlocks.clear();
}

// What the text layer asks of the commands and the screen (text_hooks.h):
// set here alone, so that the editor and every fresh test editor alike get them.
namespace {
void InstallTextHooks() {
  TextUp.alert = [](const std::string& text) { Alert(text); };
  TextUp.askBlockScroll = AskBlockScroll;
  TextUp.writeField = WriteField;
  TextUp.writeNameField = WriteNameField;
  TextUp.paintActiveWindow = PaintActiveWindow;
  TextUp.paintOtherWindow = PaintOtherWindow;
  TextUp.repaintCommandRows = [] { Repaint(RepaintArea::Command); };
  TextUp.showStandingText = ShowStandingText;
  TextUp.ioErrorText = IoErrorText;
  TextUp.readIoResult = [] { CheckIO(IoCheck::Drop); };
  TextUp.endOnIoError = [](const std::string& name) { CheckIONaming(name); };
  TextUp.retireOverflowFile = RetireOverflowFile;
}
}  // namespace

void ResetEditor() {
  InstallTextHooks();
  // What the editor holds is given back before its records start afresh.
  for (FileState* f : {&Ed.Active, &Ed.Other}) {
    TextClosed(*f);
    if (f->TopLine) FreeLines(f->TopLine, f->LastLine, ChainFrom::First);
  }
  for (TextChannel* ch : {&IoChannel, &OverflowChannel})
    if (IsOpen(*ch)) CloseText(*ch);
  DiscardIoResult();  // nothing of an earlier session is pending
  ReleaseLineBudget();
  ResetSwapState();
  // Descriptors are no memory of the heap: a fresh editor must not keep the
  // last one's files open.
  ReleaseHeldFile(Ed.Active.Overflow);
  ReleaseHeldFile(Ed.Other.Overflow);
  for (FileState* f : {&Ed.Active, &Ed.Other}) DropJournal(*f);
  StopJournals();
  Ed = EditorState{};
  Ed.Ruler = BuildRuler();
  ApplyParameters();
  HeapInit(HeapSizeBlocks() * HeapBlockBytes);
  ResetScreenLayer();
  ResetUndo();
  StartUndo();
}

std::string CommandLineProblem(const std::vector<std::string>& args) {
  int32_t budget = 0;
  if (args.size() >= 3 && (!ConvertNumber(args[2], budget) || budget < 0))
    return "the line budget must be a whole number from 0 to " + std::to_string(INT32_MAX) + ": " + args[2];
  return "";
}

bool ConvertNumber(const std::string& text, int32_t& value) {
  int64_t v = 0;
  const bool ok = ParseWhole(text, INT32_MAX, v);
  value = ok ? static_cast<int32_t>(v) : 0;
  return ok;
}

std::string BuildRuler() {
  std::string r = " ";
  for (int i = 1; i <= 24; ++i) {
    r += "---+--- X";
    std::string label = std::to_string(i * 10);
    size_t from = static_cast<size_t>(i * 10) - label.size() + 1;  // position i*10 - digits + 2, 0-based
    if (from < r.size()) r.erase(from, label.size());
    r += label;
  }
  return r;
}

void StartEditor(const std::vector<std::string>& args, int64_t startLine) {
  // Everything between commands starts from its start-up value: both files
  // empty, both windows the full editing area, no block, no search, a fresh
  // heap, the working settings from the configuration block.
  ResetEditor();
  Ed.Args = args;
  // On SIGTERM and SIGHUP unsaved changes are written beside their files
  // first, while the overflow files still hold the text.
  AddExitHook(EmergencySave);
  // Unsaved work that the way out leaves behind keeps its crash journal,
  // and the overflow files the journal needs stay.
  AddExitHook(JournalsAtExit);
  // What an editor killed without its clean-up (kill -9) left here goes;
  // nothing of a running editor is touched.
  RemoveStaleTempFiles();
  RemoveStaleSaveFiles(".");
  AddExitHook(DeleteOverflowFiles);  // overflow files go on every way out
  AddExitHook(DeleteUndoFile);       // and so does the undo file
  // The budget's blocks are given back on the way out too, so that a leak
  // checker sees a clean end and the exit code stays the program's own.
  AddExitHook(ReleaseLineBudget);

  // The line length for the whole run.
  Ed.MaxLineLen = 120;
  if (args.size() >= 2) {
    int32_t len = 0;
    if (!ConvertParameter(args[1], len) || len > 240 || len < 80) LineLengthExit(args[1], len);
    Ed.MaxLineLen = len;
  }
  Ed.LineRecSize = Ed.MaxLineLen + 11;

  // The title screen in the built-in colours; the cursor shape found at start.
  StoreCursorShape(true);
  ShowTitle();

  ReadParameterFile(Ed.MaxLineLen, WarnParameter);

  // The line budget: memory is taken until at most n + 1 line records remain
  // free. The whole number counts (the command line refused anything but a
  // whole number from 0 up before the screen was touched).
  int32_t budget = 0;
  if (args.size() >= 3 && ConvertNumber(args[2], budget)) {
    Ed.BudgetBlockSize = static_cast<uint32_t>(Ed.LineRecSize);
    const int64_t keep = (static_cast<int64_t>(budget) + 1) * Ed.LineRecSize;
    while (static_cast<int64_t>(HeapFreeBytes()) > keep) {
      void* b = HeapGet(Ed.BudgetBlockSize);
      if (!b) break;
      Ed.BudgetBlocks.push_back(b);
    }
  }

  if (!MemoryCheck(MemoryFull::Terminated)) NoMemoryExit();
  const int64_t overflowNeed = static_cast<int64_t>(Ed.LineRecSize) * (2 * Settings.WorkSpace + 100);
  if (Settings.UseOverflow && static_cast<int64_t>(HeapFreeBytes()) < overflowNeed) {
    Alert("Insufficient memory to use overflow files!");
    Settings.UseOverflow = false;
    Settings.FileLineNumbers = false;
    if (!MemoryCheck(MemoryFull::Terminated)) NoMemoryExit();
  }

  StartJournals();
  EnterFileName();
  if (startLine > 0) GoToTextLine(startLine, Settings.UseOverflow);
  MainLoop();
  ExitEditor();
}
