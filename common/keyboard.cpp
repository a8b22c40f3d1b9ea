#include "common/keyboard.h"

#include <deque>
#include <utility>
#include <vector>

#include "common/cp437.h"
#include "common/platform.h"

namespace {
// Ring of typed-ahead keys; generous, as a held key in a terminal can queue many.
constexpr int QueueSize = 4096;
KeyCode queue[QueueSize];
int head = 0, count = 0;
// The texts of the Key::Paste entries in the queue, in the same order, and
// the text of the Key::Paste read last. Moving it out when its key is read
// keeps every text with its key, even when a reader ignores the key.
std::deque<PastedText> pastes;
PastedText current;

IdleWork idleWork = nullptr;

// Runs the idle work; how long a wait may last (-1: until a key comes).
int RunIdleWork(int limitMs) {
  if (!idleWork) return limitMs;
  const int again = idleWork(count > 0);
  if (again < 0) return limitMs;
  return limitMs < 0 ? again : (again < limitMs ? again : limitMs);
}
// The characters code point keys stand for, by their number; only grows, so
// a key keeps its character (in the ring, a macro) for the whole run.
std::vector<char32_t> codePoints;

void EndOnSignal() {
  if (TerminationSignal) ProgramExit(128 + TerminationSignal);
}
}  // namespace

KeyCode CodePointKey(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<KeyCode>(cp);
  // Only the very character: a look-alike (Greek beta for the PC's sharp s)
  // is a code point key, so that a UTF-8 text gets what was typed.
  const int pc = Cp437FromCodePoint(cp);
  if (pc >= 128 && Cp437CodePoint(static_cast<uint8_t>(pc)) == cp) return static_cast<KeyCode>(pc);
  for (size_t i = 0; i < codePoints.size(); ++i)
    if (codePoints[i] == cp) return static_cast<KeyCode>(Key::FirstCodePoint + i);
  if (codePoints.size() >= 0x8000) return 0;
  codePoints.push_back(cp);
  return static_cast<KeyCode>(Key::FirstCodePoint + codePoints.size() - 1);
}

KeyCode PcKey(KeyCode k) {
  if (k < Key::FirstCodePoint) return k;
  const int pc = Cp437FromCodePoint(KeyCodePoint(k));
  return pc >= 128 ? static_cast<KeyCode>(pc) : k;
}

char32_t KeyCodePoint(KeyCode k) {
  if (k >= 32 && k < 127) return k;
  if (k >= 128 && k <= 255) return Cp437CodePoint(static_cast<uint8_t>(k));
  if (k >= Key::FirstCodePoint && static_cast<size_t>(k - Key::FirstCodePoint) < codePoints.size())
    return codePoints[k - Key::FirstCodePoint];
  return 0;
}

void QueueKey(KeyCode k) {
  if (count == QueueSize) return;  // a full queue drops the key, as the PC's buffer did
  queue[(head + count) % QueueSize] = k;
  ++count;
}

int QueuedKeys() { return count; }

bool KeyPressed() {
  if (count == 0) CurrentPresenter().waitInput(0);
  EndOnSignal();
  return count > 0;
}

KeyCode PeekKey() { return KeyPressed() ? queue[head] : 0; }

void SetIdleWork(IdleWork work) { idleWork = work; }

KeyCode ReadKey() {
  int wait = RunIdleWork(-1);
  while (count == 0) {
    CurrentPresenter().flush();
    CurrentPresenter().waitInput(wait);
    EndOnSignal();
    if (count == 0) wait = RunIdleWork(-1);
  }
  KeyCode k = queue[head];
  head = (head + 1) % QueueSize;
  --count;
  if (k == Key::Paste && !pastes.empty()) {
    current = std::move(pastes.front());
    pastes.pop_front();
  }
  return k;
}

bool WaitForKey(int ms) {
  ms = RunIdleWork(ms);
  if (count == 0) {
    CurrentPresenter().flush();
    CurrentPresenter().waitInput(ms);
  }
  EndOnSignal();
  return count > 0;
}

void FlushTypeAhead() {
  CurrentPresenter().waitInput(0);
  DropKeysQueuedAfter(0);
}

void DropKeysQueuedAfter(int kept) {
  if (kept > count) kept = count;
  for (int i = kept; i < count; ++i) {
    KeyCode k = queue[(head + i) % QueueSize];
    if (k == Key::Paste) queue[(head + kept++) % QueueSize] = k;
  }
  count = kept;
}

void ClearKeyQueue() {
  head = count = 0;
  pastes.clear();
  current = {};
}

void QueuePaste(PastedText text) {
  if (count == QueueSize) return;
  pastes.push_back(std::move(text));
  QueueKey(Key::Paste);
}

PastedText TakePastedText() {
  PastedText t = std::move(current);
  current = {};
  return t;
}
