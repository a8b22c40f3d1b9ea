#include "common/keyboard.h"

#include "common/platform.h"

namespace {
// Ring of typed-ahead keys; generous, as a held key in a terminal can queue many.
constexpr int QueueSize = 4096;
KeyCode queue[QueueSize];
int head = 0, count = 0;

void EndOnSignal() {
  if (TerminationSignal) ProgramExit(128 + TerminationSignal);
}
}  // namespace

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

KeyCode ReadKey() {
  while (count == 0) {
    CurrentPresenter().flush();
    CurrentPresenter().waitInput(-1);
    EndOnSignal();
  }
  KeyCode k = queue[head];
  head = (head + 1) % QueueSize;
  --count;
  return k;
}

bool WaitForKey(int ms) {
  if (count == 0) {
    CurrentPresenter().flush();
    CurrentPresenter().waitInput(ms);
  }
  EndOnSignal();
  return count > 0;
}

void FlushTypeAhead() {
  CurrentPresenter().waitInput(0);
  head = count = 0;
}
