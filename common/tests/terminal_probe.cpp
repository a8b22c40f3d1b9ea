// terminal_probe: shows what the terminal presenter draws and decodes, for
// the end-to-end tests that drive it in tmux.
//
// Layout: row 1 a title; rows 2..9 all 256 glyphs, 32 to a row (row 2 + c / 32,
// column 1 + c % 32); rows 11..18 the colours, background b on row 11 + b,
// foreground f at column 1 + f (the character is the hex digit of f), and the
// same with the blink bit at column 21 + f; row 20 "keys: N last: K" for the
// Nth decoded key K; row 21 the last keys, newest last; the cursor waits at
// column 11, row 23. Ctrl-Q twice ends the program with the chosen exit code,
// leaving "probe ended" on a cleared screen.
//
// Options: --cursor=insert|overwrite|hidden  --exit=N  --clock (a clock on
// row 24 that waits for keys one second at a time, as the editor's does)
// --work (the key w runs 1.5 s of work that polls the keyboard and writes its
// progress on row 22) --cpu (prints the CPU time used while waiting, after
// the end) --child (the key c lends the terminal to a child shell command
// that prints "child ran", then takes it back).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/keyboard.h"
#include "common/platform.h"
#include "common/terminal.h"
#include "common/video.h"

namespace {
struct ProbeState {
  int exitCode = 0;
  bool clock = false;
  bool work = false;
  bool cpu = false;
  bool child = false;
  int keys = 0;
  std::string history;
  timespec start{};
} P;

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double ElapsedMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - P.start.tv_sec) * 1000.0 + (now.tv_nsec - P.start.tv_nsec) / 1e6;
}

void PrintCpu() { printf("probe CPU: %.0f ms in %.0f ms\n", CpuMs(), ElapsedMs()); }

void DrawTables() {
  ClearScreen(0x07);
  FASTDISPLAY(1, 1, 0x07, "RIX terminal probe");
  for (int c = 0; c < 256; ++c) StoreCell((2 + c / 32 - 1) * ScreenCols + c % 32, static_cast<uint8_t>(c), 0x07);
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      uint8_t attr = static_cast<uint8_t>(bg << 4 | fg);
      uint8_t ch = static_cast<uint8_t>("0123456789ABCDEF"[fg]);
      StoreCell((11 + bg - 1) * ScreenCols + fg, ch, attr);
      StoreCell((11 + bg - 1) * ScreenCols + 20 + fg, ch, static_cast<uint8_t>(attr | 0x80));
    }
}

void ShowKey(KeyCode k) {
  ++P.keys;
  std::string row = "keys: " + std::to_string(P.keys) + " last: " + std::to_string(k);
  row.resize(ScreenCols, ' ');
  FASTDISPLAY(1, 20, 0x07, row);
  P.history += std::to_string(k) + " ";
  if (P.history.size() > 78) P.history.erase(0, P.history.find(' ', P.history.size() - 78) + 1);
  std::string h = P.history;
  h.resize(ScreenCols, ' ');
  FASTDISPLAY(1, 21, 0x07, h);
}

void ShowClock() {
  TimeOfDay t = GetTime();
  char text[16];
  snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  FASTDISPLAY(1, 24, 0x30, text);
}

// Long work that only polls the keyboard: its progress must still be seen.
void Work() {
  timespec begin{};
  clock_gettime(CLOCK_MONOTONIC, &begin);
  int step = 0;
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    double ms = (now.tv_sec - begin.tv_sec) * 1000.0 + (now.tv_nsec - begin.tv_nsec) / 1e6;
    if (ms >= 1500) break;
    if (ms >= step * 100.0) {
      FASTDISPLAY(1, 22, 0x07, "work " + std::to_string(step) + "   ");
      ++step;
    }
    KeyPressed();
  }
  FASTDISPLAY(1, 22, 0x07, "work done   ");
}
}  // namespace

int main(int argc, char** argv) {
  int start = 7, end = 7;  // the insert shape
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!strcmp(a, "--cursor=overwrite")) start = 4;
    else if (!strcmp(a, "--cursor=hidden")) start = 8;
    else if (!strcmp(a, "--cursor=insert")) start = 7;
    else if (!strncmp(a, "--exit=", 7)) P.exitCode = atoi(a + 7);
    else if (!strcmp(a, "--clock")) P.clock = true;
    else if (!strcmp(a, "--work")) P.work = true;
    else if (!strcmp(a, "--cpu")) P.cpu = true;
    else if (!strcmp(a, "--child")) P.child = true;
    else {
      fprintf(stderr, "terminal_probe: unknown option %s\n", a);
      return 64;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &P.start);
  if (P.cpu) atexit(PrintCpu);  // runs after the terminal has been given back
  if (!TerminalStart()) return 2;
  DrawTables();
  SetCursorType(start, end);
  GotoXY(11, 23);
  KeyCode previous = 0;
  for (;;) {
    if (P.clock) {
      ShowClock();
      while (!WaitForKey(1000 - GetTime().hundredths * 10)) ShowClock();
    }
    KeyCode k = ReadKey();
    ShowKey(k);
    if (P.work && k == 'w') Work();
    if (P.child && k == 'c') {
      TerminalSuspend();
      int r = system("stty -a | grep -q ' icanon' && echo child ran; sleep 0.5");
      (void)r;
      TerminalResume();
    }
    if (k == 17 && previous == 17) {
      ClearScreen(0x07);
      FASTDISPLAY(1, 1, 0x07, "probe ended");
      ProgramExit(P.exitCode);
    }
    previous = k;
  }
}
