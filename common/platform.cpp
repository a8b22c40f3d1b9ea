/*
 * Routes screen, clock, sound and shutdown requests to the one installed presenter, so
 * SetPresenter must come before any of them. Exit hooks collect in a fixed table, which
 * ProgramExit works through before the last flush and the display's shutdown. Free memory and the
 * line-end choice come from the host directly and need no presenter.
 */
#include "common/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/letter_case.h"

volatile std::sig_atomic_t TerminationSignal = 0;

namespace {
const Presenter* current = nullptr;
constexpr int MaxHooks = 8;
ExitHook hooks[MaxHooks];
int hookCount = 0;
bool exiting = false;
}  // namespace

// Only the pointer is kept, so the presenter must outlive its use.
void SetPresenter(const Presenter* p) { current = p; }

const Presenter& CurrentPresenter() {
  if (!current) {
    std::fputs("rix: no presenter set (a program must set one before it draws or reads keys)\n", stderr);
    std::abort();
  }
  return *current;
}

TimeOfDay GetTime() {
  uint32_t ms = CurrentPresenter().nowMs();
  // For example, 3723450 ms gives 1, 2, 3 and 45: 01:02:03.45.
  return TimeOfDay{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                   static_cast<int>(ms / 10 % 100)};
}

void GetDate(int& year, int& month, int& day) { CurrentPresenter().date(year, month, day); }

// The presenter's delay shows the screen first (or, while nothing has been
// shown yet, may skip an animation frame that would go unseen).
void Delay(int ms) {
  if (ms > 0)
    CurrentPresenter().delay(ms);
  else
    CurrentPresenter().flush();
}

void Tone(int hz, int ms) { CurrentPresenter().tone(hz, ms); }

void FlushScreen() { CurrentPresenter().flush(); }

uint64_t HostMemoryAvailable() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  uint64_t bytes = 0;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kb = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
      bytes = static_cast<uint64_t>(kb) * 1024;
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

bool NewTextsUseCrLf() {
  const char* v = std::getenv("RIX_NEW_LINE_ENDS");
  if (!v) return false;
  return LowerAscii(v) == "crlf";
}

void AddExitHook(ExitHook hook) {
  // A hook added twice still runs once.
  for (int i = 0; i < hookCount; ++i)
    if (hooks[i] == hook) return;
  if (hookCount < MaxHooks) hooks[hookCount++] = hook;
}

bool ProgramEnding() { return exiting; }

void ProgramExit(int code) {
  if (!exiting) {
    // Set before the hooks run: a hook that calls ProgramExit itself then skips to end instead of
    // starting the hooks over, and EndIfTerminated does nothing meanwhile.
    exiting = true;
    for (int i = 0; i < hookCount; ++i) hooks[i]();
    CurrentPresenter().flush();
    CurrentPresenter().shutdown();
    exiting = false;
  }
  CurrentPresenter().end(code);
  std::abort();  // a presenter's end that returns is a programming error
}

void ProgramEndAtOnce(int code) {
  CurrentPresenter().shutdown();
  CurrentPresenter().end(code);
  std::abort();
}
