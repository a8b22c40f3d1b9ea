#include "common/platform.h"

#include <unistd.h>

#include <cstdlib>

#include "common/headless.h"

volatile int TerminationSignal = 0;

namespace {
const Presenter* current = nullptr;
constexpr int MaxHooks = 8;
ExitHook hooks[MaxHooks];
int hookCount = 0;
bool exiting = false;
}  // namespace

void SetPresenter(const Presenter* p) { current = p; }

const Presenter& CurrentPresenter() {
  if (!current) current = &HeadlessPresenter();
  return *current;
}

TimeOfDay GetTime() {
  uint32_t ms = CurrentPresenter().nowMs();
  return TimeOfDay{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                   static_cast<int>(ms / 10 % 100)};
}

void GetDate(int& year, int& month, int& day) { CurrentPresenter().date(year, month, day); }

void Delay(int ms) {
  CurrentPresenter().flush();
  if (ms > 0) CurrentPresenter().delay(ms);
}

void Tone(int hz, int ms) { CurrentPresenter().tone(hz, ms); }

void FlushScreen() { CurrentPresenter().flush(); }

void AddExitHook(ExitHook hook) {
  for (int i = 0; i < hookCount; ++i)
    if (hooks[i] == hook) return;
  if (hookCount < MaxHooks) hooks[hookCount++] = hook;
}

void ProgramExit(int code) {
  if (!exiting) {
    exiting = true;
    for (int i = 0; i < hookCount; ++i) hooks[i]();
    CurrentPresenter().flush();
    CurrentPresenter().shutdown();
    exiting = false;
  }
  HeadlessExitIfActive(code);
  std::exit(code);
}

void ProgramEndAtOnce(int code) {
  CurrentPresenter().shutdown();
  HeadlessExitIfActive(code);
  _exit(code);
}
