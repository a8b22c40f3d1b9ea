// The terminal presenter: shows video memory through ncursesw and reads the
// keyboard as raw bytes, turned into KeyCodes by the key decoder. Reading the
// bytes ourselves makes every key arrive the same way whatever the terminfo
// entry says about it (tmux-256color, screen-256color, xterm-256color).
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
#include "common/utf8.h"
#include "common/video.h"

// After our headers: curses defines macros with common names.
#include <curses.h>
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

enum CursorShape { ShapeUnknown, ShapeHidden, ShapeUnderline, ShapeBlock };

struct TerminalState {
  bool active = false;
  bool suspended = false;
  SCREEN* screen = nullptr;
  int wakePipe[2] = {-1, -1};
  termios saved{};
  bool savedValid = false;
  termios programModes{};  // the raw modes in use when the terminal was lent
  struct sigaction lentInt {}, lentQuit {}, lentStop {};  // as they were before the lending
  // Input bytes not yet decoded (the start of a sequence) and when the last arrived.
  uint8_t input[4096];
  size_t inputLen = 0;
  int64_t inputSince = 0;
  InputDecoder decoder;  // keys, and a bracketed paste that spans reads
  // What the terminal shows now, to send only the cells that changed.
  char32_t shown[ScreenCells * 2];  // per cell: its character, its attribute
  bool shownValid = false;
  CursorShape shape = ShapeUnknown;
  bool tooSmall = false;
  int rows = 0, cols = 0;
  bool colour = false;
  bool brightByBold = false;  // fewer than 16 colours: bright foregrounds by A_BOLD
  int64_t lastFlush = 0;
  int64_t lastToneEnd = -1000000;
  // From the start until the program first waits for a key (or works for
  // longer than ProgressFlushMs): nothing has been shown yet, so frames of an
  // animation that would be replaced unseen (the title's exploding box on a
  // quick load) are neither sent nor waited for.
  bool quietStart = false;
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
  static const char reset[] = "\033[?2004l\033[0 q\033[?25h\033[0m\033[?1l\033>\r\n";
  WriteAll(reset, sizeof reset - 1);
  if (T.savedValid) tcsetattr(STDIN_FILENO, TCSANOW, &T.saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

const int terminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
const int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

void InstallSignals() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnTermination;
  for (int s : terminationSignals) sigaction(s, &sa, nullptr);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnCrash;
  sa.sa_flags = SA_RESETHAND;
  for (int s : crashSignals) sigaction(s, &sa, nullptr);
}

void RemoveSignals() {
  for (int s : terminationSignals) signal(s, SIG_DFL);
  for (int s : crashSignals) signal(s, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
}

bool TerminalSize(int& cols, int& rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

// PC colours count blue as 1 and red as 4; the terminal's ANSI order swaps them.
short CursesColour(int pc) {
  static const short ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<short>(ansi[pc & 7] + 8 * (pc >> 3));
}

// With 16 foregrounds and 128 pairs each attribute has its own pair. With
// 8 colours (plain xterm, linux, screen: 64 pairs, pair 0 fixed to the
// terminal's default) a bright foreground is the colour in bold, and the
// 64 combinations share pairs 0..63: light grey on black, what pair 0 shows
// on a terminal with default colours, takes pair 0 and gives its own number
// to black on black.
short EightColourPair(int fg, int bg) {
  int p = (fg & 7) + 8 * bg;
  if (p == 7) return 0;
  if (p == 0) return 7;
  return static_cast<short>(p);
}

void InitColours() {
  T.colour = has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 64;
  if (!T.colour) return;
  T.brightByBold = COLORS < 16 || COLOR_PAIRS < 129;
  // With a pair for every attribute, pair 0 serves only ncurses' return to
  // normal after each update: as the terminal's default colours that return
  // is one short reset instead of a reset and two colour changes.
  if (!T.brightByBold) use_default_colors();
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      if (T.brightByBold && fg >= 8) continue;
      short pair = T.brightByBold ? EightColourPair(fg, bg) : static_cast<short>(1 + fg + 16 * bg);
      if (pair != 0) init_pair(pair, CursesColour(fg), CursesColour(bg));
    }
}

void CellLook(uint8_t attr, attr_t& attrs, short& pair) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  if (!T.colour) {
    if (fg & 8) attrs |= A_BOLD;
    if (bg != 0) attrs |= A_REVERSE;
    return;
  }
  if (T.brightByBold) {
    if (fg & 8) attrs |= A_BOLD;
    pair = EightColourPair(fg, bg);
  } else {
    pair = static_cast<short>(1 + fg + 16 * bg);
  }
}

CursorShape WantedShape() {
  if (Cursor.startLine >= 8 || Cursor.startLine > Cursor.endLine) return ShapeHidden;
  return Cursor.startLine == Cursor.endLine ? ShapeUnderline : ShapeBlock;
}

void ShowTooSmallNotice() {
  erase();
  curs_set(0);
  char text[128];
  snprintf(text, sizeof text, "RIX needs a terminal of at least 80 x 25 characters (this one is %dx%d).", T.cols,
           T.rows);
  // Wrapped to the width, so that even a very narrow terminal shows all of it.
  int len = static_cast<int>(strlen(text));
  int width = T.cols > 0 ? T.cols : 1;
  for (int row = 0; row * width < len && row < T.rows; ++row) mvaddnstr(row, 0, text + row * width, width);
  refresh();
  T.shape = ShapeHidden;
}

void Flush();

void HandleResize() {
  if (!resizePending || T.suspended) return;  // a lent terminal is repainted when it comes back
  resizePending = 0;
  int cols, rows;
  if (!TerminalSize(cols, rows)) return;
  T.cols = cols;
  T.rows = rows;
  resizeterm(rows, cols);
  T.tooSmall = cols < ScreenCols || rows < ScreenRows;
  if (T.tooSmall) {
    ShowTooSmallNotice();
    return;
  }
  // Large enough: every cell again, on a cleared terminal.
  clearok(curscr, TRUE);
  erase();
  T.shownValid = false;
  T.shape = ShapeUnknown;
  Flush();
}

void Flush() {
  if (!T.active || T.suspended) return;
  if (resizePending) HandleResize();
  T.lastFlush = MonoMs();
  if (T.tooSmall) return;
  for (int i = 0; i < ScreenCells; ++i) {
    const char32_t ch = CellCodePoint(i);
    const uint8_t attr = VideoMemory[2 * i + 1];
    if (T.shownValid && T.shown[2 * i] == ch && T.shown[2 * i + 1] == attr) continue;
    wchar_t text[2] = {static_cast<wchar_t>(ch), 0};
    attr_t attrs;
    short pair;
    CellLook(attr, attrs, pair);
    cchar_t cell;
    setcchar(&cell, text, attrs, pair, nullptr);
    mvadd_wch(i / ScreenCols, i % ScreenCols, &cell);
    T.shown[2 * i] = ch;
    T.shown[2 * i + 1] = attr;
  }
  T.shownValid = true;
  CursorShape want = WantedShape();
  int col = Cursor.col < 1 ? 1 : Cursor.col > ScreenCols ? ScreenCols : Cursor.col;
  int row = Cursor.row < 1 ? 1 : Cursor.row > ScreenRows ? ScreenRows : Cursor.row;
  move(row - 1, col - 1);
  if (want != T.shape) curs_set(want == ShapeHidden ? 0 : 1);
  refresh();
  if (want != T.shape && want != ShapeHidden) {
    // DECSCUSR (xterm): 4 = steady underline, 2 = steady block. Written after
    // the refresh so that it follows ncurses' own output.
    WriteText(want == ShapeUnderline ? "\033[4 q" : "\033[2 q");
  }
  T.shape = want;
}

// Takes what the terminal has sent, without waiting.
void ReadAvailable() {
  for (;;) {
    if (T.inputLen == sizeof T.input) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    ssize_t r = read(STDIN_FILENO, T.input + T.inputLen, sizeof T.input - T.inputLen);
    // What is typed while the too-small notice stands would act on a screen
    // no one can see (an Esc, a "y" to a question): it is dropped.
    if (r > 0 && T.tooSmall) continue;
    if (r > 0) {
      T.inputLen += static_cast<size_t>(r);
      T.inputSince = MonoMs();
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

void WaitInput(int timeoutMs) {
  if (resizePending) HandleResize();
  if (timeoutMs != 0 && T.quietStart) {
    T.quietStart = false;
    Flush();  // a real wait: the screen as it stands
  }
  if (timeoutMs == 0 && MonoMs() - T.lastFlush > ProgressFlushMs) {
    T.quietStart = false;
    Flush();
  }
  int64_t deadline = timeoutMs < 0 ? -1 : MonoMs() + timeoutMs;
  for (;;) {
    if (resizePending) HandleResize();  // so that input is taken for the size it meets
    ReadAvailable();
    bool full = T.inputLen == sizeof T.input;
    DecodeInput(full);
    if (T.inputLen > 0 && MonoMs() - T.inputSince >= EscDelayMs) DecodeInput(true);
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
  Flush();
  Sleep(ms);
}

// The terminal has one sound: the bell. A beep of two tones rings it once.
void ToneMs(int hz, int ms) {
  if (hz > 0 && MonoMs() - T.lastToneEnd > BeepGapMs) beep();
  Sleep(ms);
  T.lastToneEnd = MonoMs();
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

// Ends curses mode and puts the cursor on the line below the screen's last
// text, so that closing messages stay readable above the shell's prompt.
void LeaveCursesMode() {
  curs_set(1);
  endwin();
  WriteText(BracketedPasteOff);
  WriteText("\033[0 q");
  char pos[32];
  if (T.tooSmall) {
    WriteText("\r\n");
  } else {
    int last = LastTextRow();
    if (last < T.rows)
      snprintf(pos, sizeof pos, "\033[%d;1H", last + 1);
    else
      snprintf(pos, sizeof pos, "\033[%d;1H\r\n", T.rows);
    WriteText(pos);
  }
  T.shape = ShapeUnknown;
}

void Shutdown() {
  if (!T.active) return;
  if (!T.suspended) LeaveCursesMode();
  T.active = false;
  T.suspended = false;
  if (T.savedValid) tcsetattr(STDIN_FILENO, TCSANOW, &T.saved);
  RemoveSignals();
  if (T.screen) delscreen(T.screen);
  T.screen = nullptr;
}

void End(int code) { std::exit(code); }

uint32_t WorkMs() { return static_cast<uint32_t>(MonoMs()); }

const Presenter terminalPresenter{Flush, WaitInput, NowMs, Date, DelayMs, ToneMs, Shutdown, End, WorkMs};

// ncurses switches to the alternate screen where terminfo has one; RIX stays
// on the normal screen so that its last texts remain after it ends. The
// switch-in has already been queued by newterm, so it is undone right after.
void StayOnNormalScreen() {
  std::string leave;
  char* smcup = tigetstr("smcup");
  char* rmcup = tigetstr("rmcup");
  if (rmcup && rmcup != reinterpret_cast<char*>(-1)) {
    leave = rmcup;
    rmcup[0] = '\0';
  }
  if (smcup && smcup != reinterpret_cast<char*>(-1)) smcup[0] = '\0';
  refresh();
  if (!leave.empty()) WriteText(leave.c_str());
  clearok(curscr, TRUE);
}

// A terminal that cannot put the cursor at a row and column (TERM=dumb, an
// unknown TERM) cannot show the screen: refused before anything is written.
bool CanAddressCursor() {
  const char* term = getenv("TERM");
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    fprintf(stderr, "RIX cannot use this terminal (TERM=%s): it is not known to terminfo.\n", term ? term : "");
    return false;
  }
  char* cup = tigetstr("cup");
  bool ok = cup && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!ok)
    fprintf(stderr, "RIX cannot use this terminal (TERM=%s): it cannot move the cursor to a row and column.\n",
            term ? term : "");
  return ok;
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
  if (!CanAddressCursor()) return false;
  if (tcgetattr(STDIN_FILENO, &T.saved) == 0) T.savedValid = true;
  if (T.wakePipe[0] < 0 && pipe2(T.wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    fprintf(stderr, "RIX cannot wait for the keyboard: %s\n", strerror(errno));
    return false;
  }
  // Our handlers go in first, so that ncurses leaves these signals to us.
  InstallSignals();
  T.screen = newterm(nullptr, stdout, stdin);
  if (!T.screen) {
    RemoveSignals();
    fprintf(stderr, "RIX cannot use this terminal (TERM=%s).\n", getenv("TERM") ? getenv("TERM") : "");
    return false;
  }
  T.cols = cols;
  T.rows = rows;
  StayOnNormalScreen();
  raw();
  nonl();
  noecho();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // we read the input ourselves; never cut a refresh short for it
  idlok(stdscr, TRUE);  // a window that scrolls is sent as a scroll, not as every row again
  InitColours();
  T.active = true;
  T.suspended = false;
  T.shownValid = false;
  T.shape = ShapeUnknown;
  T.inputLen = 0;
  SetPresenter(&terminalPresenter);
  Flush();
  WriteText(BracketedPasteOn);
  T.quietStart = true;
  return true;
}

void TerminalSuspend() {
  if (!T.active || T.suspended) return;
  Flush();
  tcgetattr(STDIN_FILENO, &T.programModes);
  LeaveCursesMode();
  T.suspended = true;
  // In its normal modes the terminal turns Ctrl-C and Ctrl-\ into signals:
  // they are the child's, never a reason for the lender to end.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &T.lentInt);
  sigaction(SIGQUIT, &ignore, &T.lentQuit);
  // Ctrl-Z stops the lender with its child, quietly: curses' own stop
  // handler would repaint the screen over the child's when both go on.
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
  reset_prog_mode();
  clearok(curscr, TRUE);
  T.shownValid = false;
  T.shape = ShapeUnknown;
  resizePending = 1;  // the child may have seen a resize that we did not
  Flush();
  WriteText(BracketedPasteOn);
}

bool TerminalLent() { return T.active && T.suspended; }

void TerminalWriteLent(const std::string& text, uint8_t attr) {
  if (!TerminalLent() || text.empty()) return;
  int fg = attr & 15, bg = (attr >> 4) & 7;
  short f = CursesColour(fg), b = CursesColour(bg);
  char sgr[48];
  if (T.colour && !T.brightByBold)
    snprintf(sgr, sizeof sgr, "\033[0;%d;%dm", f < 8 ? 30 + f : 90 + f - 8, 40 + b);
  else if (T.colour)
    snprintf(sgr, sizeof sgr, "\033[0;%s%d;%dm", fg & 8 ? "1;" : "", 30 + (f & 7), 40 + b);
  else
    snprintf(sgr, sizeof sgr, "\033[0%s%sm", fg & 8 ? ";1" : "", bg ? ";7" : "");
  std::string out = sgr;
  for (unsigned char c : text) {
    const char32_t cp = Cp437CodePoint(c);
    AppendUtf8(out, cp ? cp : U' ');
  }
  out += "\033[0m";
  WriteAll(out.data(), out.size());
}

void TerminalNewLineLent() {
  if (TerminalLent()) WriteText("\r\n");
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
