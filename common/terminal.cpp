// The terminal presenter: shows video memory through the screen writer (over
// the terminal's terminfo entry) and reads the keyboard as raw bytes, turned
// into KeyCodes by the key decoder. Reading the bytes ourselves makes every
// key arrive the same way whatever the terminfo entry says about it
// (tmux-256color, screen-256color, xterm-256color).
#include "common/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/cp437.h"
#include "common/input_decoder.h"
#include "common/keyboard.h"
#include "common/keydecode.h"
#include "common/platform.h"
#include "common/screen_writer.h"
#include "common/utf8.h"
#include "common/video.h"

// After our headers: term.h defines macros with common names.
#include <term.h>

namespace {
// Bytes of an unfinished sequence wait this long for the rest; then a lone
// ESC is the Esc key.
constexpr int EscDelayMs = 25;
// Long work that polls the keyboard shows its progress this often.
constexpr int ProgressFlushMs = 100;
// A second tone this soon after the last one belongs to the same beep.
constexpr int BeepGapMs = 200;

// Bracketed paste mode (xterm): pasted text comes between ESC [200~ and
// ESC [201~, so that it is inserted as text, not run as keys.
const char BracketedPasteOn[] = "\033[?2004h";
const char BracketedPasteOff[] = "\033[?2004l";
// Synchronized output (mode 2026): a terminal that has it shows a flush
// whole. It is asked with DECRQM at the start; the answer comes with the
// keys, whenever it comes, and a terminal that does not answer never gets it.
const char SyncQuery[] = "\033[?2026$p";
const char SyncReplyStart[] = "\033[?2026;";
const char SyncBegin[] = "\033[?2026h";
const char SyncEnd[] = "\033[?2026l";
// The answer is looked for this long after the start.
constexpr int SyncReplyWaitMs = 3000;
// DECSCUSR (xterm): 4 = steady underline, 2 = steady block, 0 = the terminal's own.
const char ShapeUnderlineSeq[] = "\033[4 q";
const char ShapeBlockSeq[] = "\033[2 q";
const char ShapeResetSeq[] = "\033[0 q";

enum CursorShape { ShapeUnknown, ShapeHidden, ShapeUnderline, ShapeBlock };

struct TerminalState {
  bool active = false;
  bool suspended = false;
  // The lent normal screen's cursor is not at the start of a line: the
  // program's own text ended there ("Press any key to continue..."), and the
  // next lending starts on the line below instead of after it.
  bool lentMidLine = false;
  TERMINAL* term = nullptr;  // the terminfo entry
  TermCaps caps;
  ColourForm form = ColourForm::None;
  ScreenWriter writer;
  bool altScreen = false;  // the program's screen is the terminal's alternate one
  bool syncOutput = false;  // the terminal answered that it has mode 2026
  int64_t syncAskedAt = -1;  // when the question went out; -1 once answered
  int wakePipe[2] = {-1, -1};
  termios saved{};
  bool savedValid = false;
  termios programModes{};  // the raw modes of the program
  // What gives the terminal back and takes it again, prepared beforehand so
  // that a signal handler only writes them.
  char leaveSeq[256];
  size_t leaveLen = 0;
  char enterSeq[256];
  size_t enterLen = 0;
  struct sigaction lentInt {}, lentQuit {}, lentStop {};  // as they were before the lending
  // Input bytes not yet decoded (the start of a sequence) and when the last arrived.
  uint8_t input[4096];
  size_t inputLen = 0;
  int64_t inputSince = 0;
  InputDecoder decoder;  // keys, and a bracketed paste that spans reads
  // The writer knows what the terminal shows; false: it is cleared and drawn whole.
  bool shownValid = false;
  CursorShape shape = ShapeUnknown;
  bool tooSmall = false;
  int rows = 0, cols = 0;
  int64_t lastFlush = 0;
  int64_t burstStart = 0;  // when the first keys since the last drawing came
  int64_t lastToneEnd = -1000000;
  // From the start until the program first waits for a key (or works for
  // longer than ProgressFlushMs): nothing has been shown yet, so frames of an
  // animation that would be replaced unseen (the title's exploding box on a
  // quick load) are neither sent nor waited for.
  bool quietStart = false;
  // A Flush left the screen undrawn for keys that were waiting: should they
  // make no key (an answer of the terminal, a paste marker cut short), the
  // wait that follows draws it.
  bool drawSkipped = false;
};
TerminalState T;
volatile sig_atomic_t resizePending = 0;

int64_t MonoMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void WriteAll(const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}
void WriteText(const char* s) { WriteAll(s, strlen(s)); }

// Signal handlers only note the event and wake the key wait through the pipe.
void Wake() {
  int e = errno;
  if (T.wakePipe[1] >= 0) {
    ssize_t r = write(T.wakePipe[1], "x", 1);
    (void)r;
  }
  errno = e;
}
void OnTermination(int sig) {
  TerminationSignal = sig;
  Wake();
}
void OnResize(int) {
  resizePending = 1;
  Wake();
}
// A crash: give the terminal back with async-signal-safe calls only, then let
// the signal do what it would have done.
void OnCrash(int sig) {
  WriteAll(T.leaveSeq, T.leaveLen);
  if (T.savedValid) tcsetattr(STDIN_FILENO, TCSANOW, &T.saved);
  signal(sig, SIG_DFL);
  raise(sig);
}
void OnStop(int);
void InstallStop() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, nullptr);
}
// Ctrl-Z from outside (kill -TSTP): the terminal is given back before the
// stop and taken again after it, then everything is drawn again.
void OnStop(int) {
  int e = errno;
  WriteAll(T.leaveSeq, T.leaveLen);
  if (T.savedValid) tcsetattr(STDIN_FILENO, TCSADRAIN, &T.saved);
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Going on (SIGCONT).
  InstallStop();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &T.programModes);
  WriteAll(T.enterSeq, T.enterLen);
  resizePending = 1;  // draws every cell again, for the size the terminal has now
  Wake();
  errno = e;
}

const int terminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The signals that end a program with a core: the crashes, SIGQUIT, and
// SIGXCPU (the CPU time limit, ulimit -t).
const int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGQUIT, SIGXCPU};

void InstallSignals() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnTermination;
  for (int s : terminationSignals) sigaction(s, &sa, nullptr);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);
  InstallStop();
  sa.sa_handler = OnCrash;
  sa.sa_flags = SA_RESETHAND;
  for (int s : crashSignals) sigaction(s, &sa, nullptr);
  // A write beyond the file size limit (ulimit -f) fails with EFBIG, which a
  // save reports ("file too large") and the text survives; the signal would
  // end the editor with the terminal still raw and the text unsaved.
  signal(SIGXFSZ, SIG_IGN);
}

void RemoveSignals() {
  for (int s : terminationSignals) signal(s, SIG_DFL);
  for (int s : crashSignals) signal(s, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
}

bool TerminalSize(int& cols, int& rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

void Store(char* buf, size_t cap, size_t& len, const std::string& s) {
  len = s.size() < cap ? s.size() : cap;
  memcpy(buf, s.data(), len);
}

// The bytes that give the terminal back (scroll region, attributes, cursor
// and its shape, paste mode, keypad, the normal screen) and those that take
// it again, for the size the terminal has now.
void PrepareModeSequences() {
  const TermCaps& c = T.caps;
  std::string leave;
  if (!c.csr.empty()) leave += ExpandCap(c.csr, 0, T.rows - 1);
  leave += c.sgr0;
  if (T.syncOutput) leave += SyncEnd;
  leave += c.cnorm;
  leave += ShapeResetSeq;
  leave += BracketedPasteOff;
  leave += c.rmkx;
  leave += T.altScreen ? c.rmcup : "\r\n";
  Store(T.leaveSeq, sizeof T.leaveSeq, T.leaveLen, leave);
  std::string enter = c.smcup + c.smkx + BracketedPasteOn;
  Store(T.enterSeq, sizeof T.enterSeq, T.enterLen, enter);
}

// The program's raw modes: every byte as it is typed, no echo, no signals
// from keys, no flow control, output unchanged (a line feed only moves down).
termios RawModes(const termios& from) {
  termios t = from;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

CursorShape WantedShape() {
  if (Cursor.startLine >= 8 || Cursor.startLine > Cursor.endLine) return ShapeHidden;
  return Cursor.startLine == Cursor.endLine ? ShapeUnderline : ShapeBlock;
}

void ShowTooSmallNotice() {
  std::string out;
  StartWriter(T.writer, T.caps, T.form, T.cols, T.rows);
  ForgetRegion(T.writer);
  WriteClear(T.writer, out);
  out += T.caps.civis;
  char text[128];
  snprintf(text, sizeof text, "RIX needs a terminal of at least 80 x 25 characters (this one is %dx%d).", T.cols,
           T.rows);
  // Wrapped to the width between words (a word longer than a row is cut),
  // so that even a very narrow terminal shows all of it.
  const int len = static_cast<int>(strlen(text));
  const int width = T.cols > 0 ? T.cols : 1;
  int at = 0;
  for (int row = 0; at < len && row < T.rows; ++row) {
    int n = std::min(width, len - at);
    if (at + n < len && text[at + n] != ' ') {
      int space = n;
      while (space > 0 && text[at + space] != ' ') --space;
      if (space > 0) n = space;
    }
    out += ExpandCap(T.caps.cup, row, 0);
    out.append(text + at, static_cast<size_t>(n));
    at += n;
    while (at < len && text[at] == ' ') ++at;
  }
  WriteAll(out.data(), out.size());
  T.shape = ShapeHidden;
  T.shownValid = false;
}

void Flush();
void Draw();

void HandleResize() {
  if (!resizePending || T.suspended) return;  // a lent terminal is repainted when it comes back
  resizePending = 0;
  int cols, rows;
  if (!TerminalSize(cols, rows)) return;
  T.cols = cols;
  T.rows = rows;
  PrepareModeSequences();
  T.tooSmall = cols < ScreenCols || rows < ScreenRows;
  if (T.tooSmall) {
    ShowTooSmallNotice();
    return;
  }
  // Large enough: every cell again, on a cleared terminal.
  T.shownValid = false;
  T.shape = ShapeUnknown;
  Draw();
}

// Since when the screen has stood unchanged while keys were coming in: the
// last drawing, or the first keys after it.
int64_t ShownSince() { return T.lastFlush > T.burstStart ? T.lastFlush : T.burstStart; }

// Keys the terminal has sent that are not read or not decoded yet.
bool InputWaiting() {
  if (T.inputLen > 0) return true;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Keys typed ahead and still in the terminal are taken before the screen is
// drawn, so that a burst of keys is drawn once (but at least every
// ProgressFlushMs); the closing screen is always drawn.
void Flush() {
  if (!T.active || T.suspended) return;
  if (!ProgramEnding() && MonoMs() - ShownSince() < ProgressFlushMs && InputWaiting()) {
    T.drawSkipped = true;
    return;
  }
  Draw();
}

void Draw() {
  if (!T.active || T.suspended) return;
  if (resizePending) HandleResize();
  T.lastFlush = MonoMs();
  T.drawSkipped = false;
  if (T.tooSmall) return;
  std::string out;
  if (!T.shownValid) {
    StartWriter(T.writer, T.caps, T.form, T.cols, T.rows);
    ForgetRegion(T.writer);
    WriteClear(T.writer, out);
    T.shownValid = true;
  }
  static ShownCell want[ScreenCells];
  for (int i = 0; i < ScreenCells; ++i) want[i] = {CellCodePoint(i), LookOfAttr(VideoMemory[2 * i + 1], T.form)};
  CursorShape shape = WantedShape();
  int col = Cursor.col < 1 ? 1 : Cursor.col > ScreenCols ? ScreenCols : Cursor.col;
  int row = Cursor.row < 1 ? 1 : Cursor.row > ScreenRows ? ScreenRows : Cursor.row;
  // A hidden cursor goes where the writing ends; it is placed when it shows.
  WriteFrame(T.writer, want, row - 1, col - 1, shape != ShapeHidden, out);
  if (shape != T.shape) {
    if (shape == ShapeHidden) {
      out += T.caps.civis;
    } else {
      if (T.shape == ShapeHidden || T.shape == ShapeUnknown) out += T.caps.cnorm;
      out += shape == ShapeUnderline ? ShapeUnderlineSeq : ShapeBlockSeq;
    }
    T.shape = shape;
  }
  if (out.empty()) return;
  if (T.syncOutput) out = SyncBegin + out + SyncEnd;
  WriteAll(out.data(), out.size());
}

// Takes the terminal's answer to the question for mode 2026 out of the input.
void TakeSyncReply() {
  if (T.syncAskedAt < 0) return;
  const size_t n = sizeof SyncReplyStart - 1;
  for (size_t i = 0; i + n + 3 <= T.inputLen; ++i) {
    if (memcmp(T.input + i, SyncReplyStart, n) != 0) continue;
    const uint8_t* r = T.input + i + n;
    if (r[1] != '$' || r[2] != 'y') continue;
    // 1: set, 2: reset (the terminal has the mode); 0, 3, 4: it does not, or it is fixed.
    T.syncOutput = r[0] == '1' || r[0] == '2';
    T.syncAskedAt = -1;
    memmove(T.input + i, T.input + i + n + 3, T.inputLen - i - n - 3);
    T.inputLen -= n + 3;
    PrepareModeSequences();
    return;
  }
  if (MonoMs() - T.syncAskedAt > SyncReplyWaitMs) T.syncAskedAt = -1;
}

// Takes what the terminal has sent, without waiting.
void ReadAvailable() {
  for (;;) {
    if (T.inputLen == sizeof T.input) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    ssize_t r = read(STDIN_FILENO, T.input + T.inputLen, sizeof T.input - T.inputLen);
    if (r > 0) {
      T.inputLen += static_cast<size_t>(r);
      T.inputSince = MonoMs();
      TakeSyncReply();
      continue;
    }
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // The terminal is gone (end of input or an error): end as on a hang-up.
    if (!TerminationSignal) TerminationSignal = SIGHUP;
    return;
  }
}

// A paste whose end marker has not come for this long is taken as it stands.
constexpr int PasteEndWaitMs = 1000;

void DecodeInput(bool ended) {
  size_t pos = DecodeInputBytes(T.decoder, T.input, T.inputLen, ended);
  memmove(T.input, T.input + pos, T.inputLen - pos);
  T.inputLen -= pos;
  // What waits then is the start of an end marker that never came on: it
  // belongs to the paste, and must not hold it open for the keys typed next.
  if (T.decoder.inPaste && MonoMs() - T.inputSince >= PasteEndWaitMs) {
    FinishPaste(T.decoder, T.input, T.inputLen);
    T.inputLen = 0;
  }
}

void DrainWakePipe() {
  char buf[64];
  while (read(T.wakePipe[0], buf, sizeof buf) > 0) {
  }
}

void WaitForInput(int timeoutMs);

void WaitInput(int timeoutMs) {
  WaitForInput(timeoutMs);
  // The first keys since the screen was last drawn start the time that the
  // drawing may wait for more of them.
  if (timeoutMs != 0 && T.burstStart <= T.lastFlush) T.burstStart = MonoMs();
}

void WaitForInput(int timeoutMs) {
  if (resizePending) HandleResize();
  if (timeoutMs != 0 && T.quietStart) {
    T.quietStart = false;
    Flush();  // a real wait: the screen as it stands
  }
  if (timeoutMs == 0 && MonoMs() - ShownSince() > ProgressFlushMs) {
    T.quietStart = false;
    Flush();
  }
  int64_t deadline = timeoutMs < 0 ? -1 : MonoMs() + timeoutMs;
  for (;;) {
    if (resizePending) HandleResize();  // so that input is taken for the size it meets
    const int queued = QueuedKeys();
    ReadAvailable();
    const bool full = T.inputLen == sizeof T.input;
    DecodeInput(false);
    if (full) {
      // The read stopped at the buffer's end, not at the terminal's: a key
      // sequence cut there goes on in the bytes still waiting, and must not
      // be taken as ended (a lone Esc, or "[1;5D" typed as text). Only
      // bytes that fill the whole buffer without making a key are ended.
      if (T.inputLen == sizeof T.input)
        DecodeInput(true);
      else
        T.inputSince = MonoMs();
    }
    if (T.inputLen > 0 && MonoMs() - T.inputSince >= EscDelayMs) DecodeInput(true);
    // Keys typed while the too-small notice stands would act on a screen no
    // one can see (an Esc, a "y" to a question): they are dropped. A paste
    // is text, not keys: it goes on through the notice, whole.
    if (T.tooSmall) DropKeysQueuedAfter(queued);
    if (QueuedKeys() > 0 || TerminationSignal) return;
    if (resizePending) HandleResize();
    int64_t now = MonoMs();
    int wait = -1;
    if (deadline >= 0) {
      if (now >= deadline) return;
      wait = static_cast<int>(deadline - now);
    }
    if (T.decoder.inPaste) {
      int left = static_cast<int>(PasteEndWaitMs - (now - T.inputSince));
      if (left < 0) left = 0;
      if (wait < 0 || left < wait) wait = left;
    }
    if (T.inputLen > 0) {
      int esc = static_cast<int>(EscDelayMs - (now - T.inputSince));
      if (esc < 0) esc = 0;
      if (wait < 0 || esc < wait) wait = esc;
    }
    // Every byte read and none made a key: before the wait, the screen the
    // program left (a Flush may have held it back for them).
    if (T.drawSkipped && T.inputLen == 0 && timeoutMs != 0) Flush();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {T.wakePipe[0], POLLIN, 0}};
    if (poll(fds, 2, wait) > 0 && (fds[1].revents & POLLIN)) DrainWakePipe();
  }
}

// Sleeps without reading keys (they wait in the terminal); a termination
// signal cuts it short, a resize is shown at once.
void Sleep(int ms) {
  int64_t deadline = MonoMs() + ms;
  for (;;) {
    if (TerminationSignal) return;
    if (resizePending) HandleResize();
    int64_t left = deadline - MonoMs();
    if (left <= 0) return;
    pollfd p{T.wakePipe[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) > 0) DrainWakePipe();
  }
}

void LocalTime(tm& out, int& ms) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &out);
  ms = static_cast<int>(ts.tv_nsec / 1000000);
}

uint32_t NowMs() {
  tm t{};
  int ms;
  LocalTime(t, ms);
  return static_cast<uint32_t>(((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec) * 1000 + ms);
}

void Date(int& year, int& month, int& day) {
  tm t{};
  int ms;
  LocalTime(t, ms);
  year = t.tm_year + 1900;
  month = t.tm_mon + 1;
  day = t.tm_mday;
}

void DelayMs(int ms) {
  if (T.quietStart && ms < ProgressFlushMs && MonoMs() - T.lastFlush < ProgressFlushMs) return;
  T.quietStart = false;
  // A pause long enough to be seen shows the screen even with keys waiting
  // (a message stands for its time); a frame of an animation may wait for them.
  if (ms >= ProgressFlushMs)
    Draw();
  else
    Flush();
  Sleep(ms);
}

// The last row of the screen that shows text, 0 when none does.
int LastTextRow() {
  for (int row = ScreenRows; row >= 1; --row)
    for (int col = 1; col <= ScreenCols; ++col) {
      uint8_t ch = CellChar(col, row);
      if (ch != 0 && ch != ' ' && ch != 255) return row;
    }
  return 0;
}

// The screen's rows down to its last text, as lines on the normal screen at
// its cursor: what the program showed last (its closing text, a fatal
// error's text) stays readable after it has ended.
std::string ClosingText() {
  std::string out;
  ScreenWriter w;
  StartWriter(w, T.caps, T.form, T.cols, T.rows);
  const int last = LastTextRow();
  for (int row = 1; row <= last; ++row) {
    int end = ScreenCols;
    while (end > 0) {
      uint8_t ch = CellChar(end, row);
      if (ch != 0 && ch != ' ' && ch != 255) break;
      --end;
    }
    for (int col = 1; col <= end; ++col) {
      WriteLook(w, LookOfAttr(CellAttr(col, row), T.form), out);
      AppendUtf8(out, CellCodePoint((row - 1) * ScreenCols + col - 1));
    }
    if (w.sgrKnown) out += T.caps.sgr0;
    w.sgrKnown = false;
    out += "\r\n";
  }
  return out;
}

// Gives the terminal back: the normal screen, attributes, cursor, modes. What
// the screen showed last follows on the normal screen (the closing text, or
// the lines a child's output goes on from); a terminal without an alternate
// screen keeps the program's screen, with the cursor on the line below its
// last text.
void LeaveScreen() {
  std::string out;
  WriteNeutral(T.writer, out);
  if (T.syncOutput) out += SyncEnd;
  out += T.caps.cnorm;
  out += ShapeResetSeq;
  out += BracketedPasteOff;
  out += T.caps.rmkx;
  if (T.altScreen) {
    out += T.caps.rmcup;
    if (T.lentMidLine) out += "\r\n";
    T.lentMidLine = false;
    if (!T.tooSmall) out += ClosingText();
  } else if (T.tooSmall) {
    out += "\r\n";
  } else {
    int last = LastTextRow();
    if (last < T.rows) {
      out += ExpandCap(T.caps.cup, last, 0);
    } else {
      out += ExpandCap(T.caps.cup, T.rows - 1, 0);
      out += "\r\n";
    }
  }
  WriteAll(out.data(), out.size());
  T.shape = ShapeUnknown;
  T.shownValid = false;
}

// Takes the terminal for the program's screen (again): the raw modes, the
// alternate screen, keypad and paste modes; everything is drawn anew.
void EnterScreen() {
  tcsetattr(STDIN_FILENO, TCSADRAIN, &T.programModes);
  WriteAll(T.enterSeq, T.enterLen);
  T.shownValid = false;
  T.shape = ShapeUnknown;
}

// The terminal has one sound: the bell. A beep of two tones rings it once.
void ToneMs(int hz, int ms) {
  if (hz > 0 && MonoMs() - T.lastToneEnd > BeepGapMs) {
    const std::string& bel = T.caps.bel.empty() ? std::string("\a") : T.caps.bel;
    WriteAll(bel.data(), bel.size());
  }
  Sleep(ms);
  T.lastToneEnd = MonoMs();
}

void Shutdown() {
  if (!T.active) return;
  if (!T.suspended) LeaveScreen();
  // Also when lent: the wait for a key after the child had the raw modes back.
  if (T.savedValid) tcsetattr(STDIN_FILENO, TCSADRAIN, &T.saved);
  T.active = false;
  T.suspended = false;
  RemoveSignals();
  if (T.term) del_curterm(T.term);
  T.term = nullptr;
}

void End(int code) { std::exit(code); }

uint32_t WorkMs() { return static_cast<uint32_t>(MonoMs()); }

const Presenter terminalPresenter{Flush, WaitInput, NowMs, Date, DelayMs, ToneMs, Shutdown, End, WorkMs};

// Loads the terminal's entry. A terminal that cannot put the cursor at a row
// and column (TERM=dumb, an unknown TERM) cannot show the screen: refused
// before anything is written.
bool LoadTerminal() {
  const char* term = getenv("TERM");
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != 0) {
    fprintf(stderr, "RIX cannot use this terminal (TERM=%s): it is not known to terminfo.\n", term ? term : "");
    return false;
  }
  T.term = cur_term;
  ReadTermCaps(T.caps);
  if (T.caps.cup.empty()) {
    del_curterm(T.term);
    T.term = nullptr;
    fprintf(stderr, "RIX cannot use this terminal (TERM=%s): it cannot move the cursor to a row and column.\n",
            term ? term : "");
    return false;
  }
  T.form = ColourFormOf(T.caps);
  T.altScreen = !T.caps.smcup.empty() && !T.caps.rmcup.empty();
  return true;
}

void SetUtf8Locale() {
  // Only the character type: numbers and messages keep the C conventions.
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || strcmp(codeset, "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}
}  // namespace

bool TerminalStart() {
  if (T.active) return true;
  int cols = 0, rows = 0;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    fprintf(stderr, "RIX needs a terminal of at least 80 x 25 characters (this is not a terminal).\n");
    return false;
  }
  if (!TerminalSize(cols, rows)) {
    const char* c = getenv("COLUMNS");
    const char* l = getenv("LINES");
    cols = c ? atoi(c) : 0;
    rows = l ? atoi(l) : 0;
  }
  if (cols < ScreenCols || rows < ScreenRows) {
    fprintf(stderr, "RIX needs a terminal of at least 80 x 25 characters (this one is %dx%d).\n", cols, rows);
    return false;
  }
  SetUtf8Locale();
  if (!LoadTerminal()) return false;
  if (tcgetattr(STDIN_FILENO, &T.saved) == 0) T.savedValid = true;
  T.programModes = RawModes(T.saved);
  if (T.wakePipe[0] < 0 && pipe2(T.wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    fprintf(stderr, "RIX cannot wait for the keyboard: %s\n", strerror(errno));
    return false;
  }
  T.cols = cols;
  T.rows = rows;
  T.syncOutput = false;
  PrepareModeSequences();
  InstallSignals();
  T.active = true;
  T.suspended = false;
  T.inputLen = 0;
  // The question goes out before the screen is cleared: a terminal that
  // shows it as text has it wiped at once.
  WriteText(SyncQuery);
  T.syncAskedAt = MonoMs();
  EnterScreen();
  SetPresenter(&terminalPresenter);
  // Nothing is drawn until the program first waits (or pauses to show
  // something): a frame of the video memory as it starts, all black, would
  // be overwritten at once, and without bce it costs a space for each cell.
  // The start counts as drawn, so that frames of an animation before the
  // first wait are not drawn either.
  T.lastFlush = MonoMs();
  T.quietStart = true;
  return true;
}

void TerminalSuspend() {
  if (!T.active || T.suspended) return;
  Draw();
  LeaveScreen();
  if (T.savedValid) tcsetattr(STDIN_FILENO, TCSADRAIN, &T.saved);
  T.suspended = true;
  // In its normal modes the terminal turns Ctrl-C and Ctrl-\ into signals:
  // they are the child's, never a reason for the lender to end.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &T.lentInt);
  sigaction(SIGQUIT, &ignore, &T.lentQuit);
  // Ctrl-Z stops the lender with its child, quietly: our own stop handler
  // would take the terminal from the child when both go on.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGTSTP, &plain, &T.lentStop);
}

void TerminalResume() {
  if (!T.active || !T.suspended) return;
  T.suspended = false;
  sigaction(SIGINT, &T.lentInt, nullptr);
  sigaction(SIGQUIT, &T.lentQuit, nullptr);
  sigaction(SIGTSTP, &T.lentStop, nullptr);
  EnterScreen();
  resizePending = 1;  // the child may have seen a resize that we did not
  Flush();
}

bool TerminalLent() { return T.active && T.suspended; }

void TerminalWriteLent(const std::string& text, uint8_t attr) {
  if (!TerminalLent() || text.empty()) return;
  std::string out;
  ScreenWriter w;
  StartWriter(w, T.caps, T.form, T.cols, T.rows);
  WriteLook(w, LookOfAttr(attr, T.form), out);
  for (unsigned char c : text) {
    const char32_t cp = Cp437CodePoint(c);
    AppendUtf8(out, cp ? cp : U' ');
  }
  out += T.caps.sgr0;
  WriteAll(out.data(), out.size());
  T.lentMidLine = true;
}

void TerminalNewLineLent() {
  if (!TerminalLent()) return;
  WriteText("\r\n");
  T.lentMidLine = false;
}

void TerminalReturnLent() {
  if (TerminalLent()) WriteText("\r");
}

void TerminalKeysWhileLent() {
  if (TerminalLent()) tcsetattr(STDIN_FILENO, TCSADRAIN, &T.programModes);
}

void TerminalDropTypedInput() {
  if (!T.active) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  T.inputLen = 0;
}
