// The editor's state between commands: the line record, the state of the
// active file and of the other file (exchanged wholesale by SwitchWindows),
// the window geometry, the one marked block and the editor-wide values.
// ResetEditor (startup.h) puts all of it back to its start-up values.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/file_identity.h"
#include "common/filestamp.h"
#include "common/journal_file.h"
#include "common/utf8.h"
#include "editor/text/line_rec.h"

enum class Mode { Full, Horizontal, Vertical };

// How the lines of a text file end: CR LF (files of the PC: a DOS text) or
// LF alone (files of the host, and new texts unless RIX_NEW_LINE_ENDS=crlf).
// A text is saved in the form its file had.
enum class LineEnds : uint8_t { CrLf, Lf };
// Whether the last line of a text gets a line end when it is written: the
// file's last line had one (and a text that fills lines from nothing gets
// them), it had none (the text's last line, whichever it comes to be, stays
// without one), or the file had no lines at all (a new text, an empty
// file: it stays empty while the text is one empty line, and its last line
// gets a line end once it holds text).
enum class FinalEnd : uint8_t { Ended, Unended, NoLines };

// What a text's bytes are: code page 437 (a PC text), or one byte a
// character of a UTF-8 file, its characters past ASCII given the bytes
// 128..255 by the text's table (a UTF-8 text).
enum class TextForm : uint8_t { Pc, Utf8 };

// A window's rectangle on the screen.
struct WindowGeom {
  int Top = 1;     // first screen row
  int Bottom = 23; // last screen row
  int Left = 0;    // first screen column minus 1
  int Right = 80;  // last screen column
};

// Everything that belongs to one loaded file and its window. The active file
// is Active; the other file (F5) is parked in Other; SwitchWindows exchanges
// the two wholesale.
struct FileState {
  WindowGeom Win;               // the file's window (in split modes the window follows the file)
  LineRec* TopLine = nullptr;   // line on the window's first row; nullptr while no file is loaded
  LineRec* CurLine = nullptr;   // line under the cursor
  LineRec* LastLine = nullptr;  // last line in memory
  int LeftCol = 1;              // text column shown at the window's first screen column
  int RightCol = 81;            // LeftCol + window width: one past the last text column shown
  int CursorX = 1, CursorY = 1; // the cursor while the file is parked as the other file
  bool BlockMarked = false;     // the editor's one block is marked in this file
  bool InsertMode = true;
  std::string InsertStatus = "Isrt";  // "Isrt" or "OvrW"
  bool Modified = false;
  uint32_t TextId = 0;          // names the text to the change listeners (text_change.h): new at each
                                // load, 0 while the listeners never heard of it
  std::string FileName;         // upper case once accepted; the message row's standing text
  std::string BackupName;
  HostFileId Host;              // the host file the text was loaded from: saves under FileName go
                                // there, whatever the name may name later
  std::string OverflowName;     // the file's overflow file, "" when none
  HeldFile Overflow;            // the overflow file, held open from its creation to its deletion
  bool OverflowChanged = false; // the overflow file holds changes not yet saved
  int64_t OverflowBytes = 0;    // bytes the store wrote into the overflow file
  bool OverflowDamaged = false; // the overflow file was found not as written: the text is not whole
  int64_t UnsoundLines = 0;     // lines of the text's last write that will not read back as written
  int32_t LinesBefore = 0;      // lines in the overflow file ahead of the first line in memory
  int32_t NextFileLine = 0;     // overflow file line that follows the last line in memory
  int32_t TotalLines = 0;       // lines in the overflow file
  // Overflow store.
  bool OutOfStep = false;       // a save under the file's own name cleared Modified while memory held
                                // changes that the overflow file lacks
  bool WindowLost = false;      // the last read of the overflow file failed before its first line came
                                // in: memory holds one empty stand-in line that is no line of the text
  std::vector<uint64_t> LineIndex;  // byte offsets in the overflow file of lines 1, 1 + n, 1 + 2n, ...
                                    // (n = OverflowIndexStep), so that a read need not start at line 1
  // Loading.
  bool Partial = false;         // the text is not the whole file (the load stopped early, a line was cut,
                                // bytes after a Ctrl-Z were not read): a save over the file itself would
                                // lose what was not loaded
  LineEnds Ends = LineEnds::CrLf;  // the line ends its file had, used by every save and overflow file
  FinalEnd Final = FinalEnd::Ended;  // how its last line ended in the file (saves keep it so)
  bool TabsAtLoad = false;      // the file held a tab when it was loaded: blank compression applies to
                                // its edited lines (a DOS text's apply always, as the Parts say)
  FileStamp DiskStamp;          // the file as it was on disk when loaded or last saved: a save over it
                                // asks first when it has changed since
  // Crash journal (files/journal.h).
  JournalFile Journal;          // open while the text has unsaved changes that were written to it
  uint64_t JournalHash = 0;     // hash of the text part of the last state written
  bool JournalDirty = false;    // the text changed since its last state was written
  uint32_t JournalDirtyMs = 0;  // work clock at the first of those changes
  uint32_t JournalWrittenMs = 0;  // work clock at the last write (or attempt)
  JournalKeptFile JournalKept;  // the overflow file the last state written needs
  HeldFile JournalOverflow;     // that file, kept after the store replaced it, until a state
                                // naming its successor is on disk
  FoundJournal RecoveredFrom;   // the journal of an earlier run this text was rebuilt from: deleted
                                // once this text's own journal holds the work
  // Characters.
  TextForm Form = TextForm::Pc; // decided at the load, kept for the text's life
  CharTable Chars;              // a UTF-8 text's characters past ASCII (empty for a PC text); only grows
};

// The replace command under way (F8): the answers of its last single
// replacement, and the indentation blanks that a split put in front of each
// new line (a forward replace-all does not search them: they are not text of
// the file, and a search for blanks would otherwise find more in every line
// it splits off).
struct ReplaceResult {
  bool replaced = false;      // the text changed
  LineRec* endLine = nullptr; // where the inserted text ends
  int endCol = 0;
  uint16_t answer = 0;        // the key that answered its question ('Y' without option P;
                              // 0 when it could not replace at all, which ends a replace-all)
};
struct ReplaceRun {
  ReplaceResult Last;
  std::unordered_map<const LineRec*, int> SplitIndent;
  // The last search ended without an answer (a key stopped it, a page was
  // refused, the overflow file failed): no "not found" message follows.
  bool SearchStopped = false;
};

// Editing-area bounds.
constexpr int EditTop = 1, EditBottom = 23, EditLeft = 0, EditRight = 80;

struct EditorState {
  // Fixed at start-up.
  int MaxLineLen = 120;
  int LineRecSize = 131;
  std::vector<std::string> Args;  // command-line parameters (DOS form for the file name)
  std::string Ruler;              // the horizontal divider, 241 characters
  std::string PadCells = std::string(80, '\0');  // 80 characters of code 0
  // The line budget of the command line: heap blocks held for the whole run
  // so that the line store cannot use them.
  std::vector<void*> BudgetBlocks;
  uint32_t BudgetBlockSize = 0;

  FileState Active;
  FileState Other;
  Mode ScreenMode = Mode::Full;
  int SplitRow = 12;    // divider row in Horizontal mode
  int SplitCol = 40;    // divider column in Vertical mode

  // The one block of the editor (the file that holds it has BlockMarked set).
  LineRec* BlockStart = nullptr;
  LineRec* BlockEnd = nullptr;
  int BlockStartCol = 0, BlockEndCol = 0;
  std::string BlockStartFile, BlockEndFile;  // FileName where each end was set

  bool QuitRequested = false;
  bool LinkWindows = false;
  bool UseCommandLineName = true;

  // Main loop.
  uint16_t KeyRing[26] = {};  // slots 1..25
  int KeyRingNext = 1;
  int LastClockSecond = -1;
  std::string DriveDirText;   // Ctrl-C's drive/directory text

  // Loading.
  std::string DirMask = "*.*";
  std::string LineBuffer;
  bool TabsLeft = false;

  // Find and replace, shared by both files and kept from one search to the next.
  bool SearchForward = true;
  std::string SearchText;       // the string searched for, upper case unless option C, in the bytes of
                                // the text it was made for (SearchForm and SearchChars: that text's
                                // form and its table then; LastSearch and LastReplacement are UTF-8)
  TextForm SearchForm = TextForm::Pc;
  CharTable SearchChars;
  std::string LastSearch;       // as typed; proposed at the next "Find: "
  std::string SearchOptions;    // option letters in upper case; G is taken out once used
  std::string Replacement;      // the replacement in use, in the bytes of the text searched
  std::string LastReplacement;  // proposed at the next "Replace With: "
  bool MatchFound = false;      // the last search found a match
  int MatchPos = 0;             // text column of the last match's first character
  ReplaceRun Replace;
  // Command texts of the DOS command and macro prompts.
  std::string CommandText, MacroText;  // CommandText: the command entered last, proposed at "Cmd:(F10) "
  uint16_t CommandResult = 0;          // code of the last command: 0 ran, 1 swap failure, 12 no swap space,
                                       // else the error number from starting the program

  // Pop-up tools, each opening where the last one was left.
};

extern EditorState Ed;


// Fills a line being loaded or paged in (no change of the text), cut to
// MaxLineLen characters. Edits go through text_change.h.
void StoreLineText(LineRec* l, const std::string& text);
