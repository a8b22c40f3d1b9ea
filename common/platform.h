// The host side of the PC: which presenter shows the screen and delivers keys,
// the clock, delays, sound, and the ways a program ends.
#pragma once
#include <csignal>
#include <cstdint>

// Operations a presenter provides. The terminal presenter (terminal.cpp) uses
// terminfo and the screen writer; the tests bring their own (common/testing/headless.cpp).
struct Presenter {
  // Shows the cells and the cursor that changed since the last call.
  void (*flush)();
  // Reads input into the key queue, waiting up to timeoutMs (-1: until a key
  // arrives); returns early when a termination signal was caught.
  void (*waitInput)(int timeoutMs);
  // Milliseconds since midnight, local time, and the date.
  uint32_t (*nowMs)();
  void (*date)(int& year, int& month, int& day);
  // Waits ms milliseconds (a virtual clock advances at once).
  void (*delay)(int ms);
  // Sounds a tone of hz for ms milliseconds (the terminal rings its bell once).
  void (*tone)(int hz, int ms);
  // Gives the display back; called once on every way out.
  void (*shutdown)();
  // Ends the program with code once the display is given back (the tests'
  // presenter reports the end to the test instead); must not return.
  void (*end)(int code);
  // A steady clock in milliseconds for timing work (cheap to read; the tests'
  // presenter gives its virtual clock).
  uint32_t (*workMs)();
};

void SetPresenter(const Presenter* p);
// The presenter in use. A program that asks before setting one is wrong:
// it ends at once with a message on stderr (abort).
const Presenter& CurrentPresenter();

// Clock and calendar.
struct TimeOfDay {
  int hour, minute, second, hundredths;
};
TimeOfDay GetTime();
void GetDate(int& year, int& month, int& day);
// Waits ms milliseconds; the screen is shown first. Before the program has
// shown anything or waited for a key, a wait shorter than the presenter's
// progress interval (an animation frame) may pass at once, unshown.
void Delay(int ms);
// A tone for a time.
void Tone(int hz, int ms);
// Shows pending screen changes now (presenters also do it whenever the
// program waits).
void FlushScreen();

// The memory the operating system could still give the program, in bytes
// (0 when the host does not tell).
uint64_t HostMemoryAvailable();

// New texts end their lines as the host's texts do, in LF; the environment
// variable RIX_NEW_LINE_ENDS=crlf (any case) asks for CR LF instead.
bool NewTextsUseCrLf();

// Work to do on every way out that can clean up (normal end, fatal exits,
// SIGTERM, SIGHUP): delete overflow files and the like. Runs once.
using ExitHook = void (*)();
void AddExitHook(ExitHook hook);
// Runs the exit hooks, gives the display back and ends the program.
[[noreturn]] void ProgramExit(int code);
// Ends the program at once with code: the display is given back, but no
// exit hook runs (what they would clean up is left as it is).
[[noreturn]] void ProgramEndAtOnce(int code);
// Set when SIGTERM or SIGHUP arrived; the key wait then ends the program.
extern volatile std::sig_atomic_t TerminationSignal;
// True while ProgramExit runs the exit hooks.
bool ProgramEnding();
// Ends the program as the key wait would (exit code 128 + the signal) when
// SIGTERM or SIGHUP has arrived; long work that waits for no key calls it,
// so that no loop outlives the signal. Nothing while the program is ending
// already (the exit hooks' own work runs to its end).
inline void EndIfTerminated() {
  if (TerminationSignal && !ProgramEnding()) ProgramExit(128 + TerminationSignal);
}
