#include "common/testing/headless.h"

#include <deque>

#include "common/utf8.h"
#include "common/video.h"

namespace {
std::deque<KeyCode> script;
uint32_t clockMs = 0;
int beeps = 0;
std::string tones;
// Virtual time spent in timed key waits since the script last gave a key: a
// program that polls for keys with a timeout (the clock of the main loop)
// would otherwise wait forever on a dry script.
uint32_t idleMs = 0;
constexpr uint32_t IdleLimitMs = 3600 * 1000;
bool (*dryHandler)() = nullptr;

// The script is dry: a handler may append keys to go on.
bool Refilled() { return dryHandler && dryHandler() && !script.empty(); }

int flushes = 0;
void Flush() { ++flushes; }

void WaitInput(int timeoutMs) {
  if (script.empty() && timeoutMs < 0 && QueuedKeys() == 0) Refilled();
  if (!script.empty()) {
    // One key at a time, so that "is a key waiting" sees the script's order.
    if (QueuedKeys() == 0) {
      QueueKey(script.front());
      script.pop_front();
    }
    idleMs = 0;
    return;
  }
  if (timeoutMs < 0 && QueuedKeys() == 0) throw HeadlessScriptDry{};
  if (timeoutMs > 0) {
    clockMs += static_cast<uint32_t>(timeoutMs);
    if (QueuedKeys() == 0 && (idleMs += static_cast<uint32_t>(timeoutMs)) > IdleLimitMs) throw HeadlessScriptDry{};
  }
}

uint32_t NowMs() { return clockMs; }
void Date(int& y, int& m, int& d) {
  y = 2026;
  m = 12;
  d = 22;
}
void DelayMs(int ms) { clockMs += static_cast<uint32_t>(ms); }
void ToneMs(int hz, int ms) {
  if (hz == 2000 / 3) ++beeps;
  if (!tones.empty()) tones += ' ';
  tones += std::to_string(hz) + "/" + std::to_string(ms);
  clockMs += static_cast<uint32_t>(ms);
}
void Shutdown() {}

// The end of the program is reported to the test that caused it.
void End(int code) { throw HeadlessExit{code}; }

const Presenter headless{Flush, WaitInput, NowMs, Date, DelayMs, ToneMs, Shutdown, End, NowMs};
}  // namespace

const Presenter& HeadlessPresenter() { return headless; }

int HeadlessFlushes() { return flushes; }

void HeadlessStart() {
  SetPresenter(&headless);
  for (auto& b : VideoMemory) b = 0;
  for (auto& p : CellPoints) p = 0;
  Cursor = CursorState{};
  script.clear();
  ClearKeyQueue();
  flushes = 0;
  clockMs = ((9 * 60 + 15) * 60 + 5) * 1000;
  beeps = 0;
  tones.clear();
  idleMs = 0;
  dryHandler = nullptr;
}

void HeadlessOnDry(bool (*handler)()) { dryHandler = handler; }

void HeadlessKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) script.push_back(k);
}

void HeadlessType(const std::string& text) {
  for (unsigned char c : text) script.push_back(c);
}

int HeadlessKeysLeft() { return static_cast<int>(script.size()) + QueuedKeys(); }
int HeadlessBeeps() { return beeps; }
uint32_t HeadlessClock() { return clockMs; }
void HeadlessSetClock(uint32_t ms) { clockMs = ms; }
const std::string& HeadlessTones() { return tones; }

std::string ScreenRow(int row, bool blankZero) {
  std::string s;
  for (int c = 1; c <= ScreenCols; ++c) {
    char ch = static_cast<char>(CellChar(c, row));
    s += (blankZero && ch == 0) ? ' ' : ch;
  }
  return s;
}

char32_t ScreenCodePoint(int col, int row) { return CellCodePoint((row - 1) * ScreenCols + col - 1); }

std::string ScreenRowUtf8(int row) {
  std::string s;
  for (int c = 1; c <= ScreenCols; ++c) {
    const char32_t cp = ScreenCodePoint(c, row);
    AppendUtf8(s, cp ? cp : U' ');
  }
  return s;
}

std::string ScreenText(int row, int c1, int c2) { return ScreenRow(row).substr(c1 - 1, c2 - c1 + 1); }
