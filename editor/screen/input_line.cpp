// The one-line input field used by every dialog on the message row. Text is
// only added or taken away at its end; the first printable key replaces the
// proposed value, unless Backspace came first.
#include "editor/screen/input_line.h"

#include "editor/screen/screen.h"

// Typed text cannot be mistaken for these two answers, since the field takes only characters 32 to
// 126.
std::string InputAnswer::AsText() const {
  switch (end) {
    case InputEnd::Esc: return std::string(1, '\x1B');
    case InputEnd::F10: return std::string(1, '\x12');
    case InputEnd::Enter: break;
  }
  return text;
}

InputAnswer InputLine(const std::string& prompt, const std::string& proposed, int col, int row, int maxLen,
                      uint8_t attr) {
  const int keptCol = WhereX(), keptRow = WhereY();
  const std::string shownPrompt = prompt.substr(0, 80);
  const int textCol = col + static_cast<int>(shownPrompt.size());

  // Clears the prompt's cells and maxLen cells after it: a 10-character prompt at column 1 with
  // maxLen 6 clears columns 1 to 16.
  ScrollWindow(col, row, textCol + maxLen - 1, row, 0, attr);
  // Cut at 80, not at maxLen, which is checked only when a key is typed.
  std::string buffer = proposed.substr(0, 80);
  WriteField(col, row, 1, attr, shownPrompt + buffer);
  GotoXY(textCol + static_cast<int>(buffer.size()), row);
  bool firstKeyReplaces = true;
  InputEnd end = InputEnd::Enter;

  for (;;) {
    KeyCode k = GetKey();
    if (k == Key::Backspace || k == Key::Left) {
      if (!buffer.empty()) {
        buffer.pop_back();
        int at = textCol + static_cast<int>(buffer.size());
        FASTDISPLAY(at, row, attr, " ");
        GotoXY(at, row);
      }
      // Cleared even when nothing was left to delete, so a Backspace or Left always turns the next
      // key into an addition.
      firstKeyReplaces = false;
    } else if (k == Key::Esc) {
      end = InputEnd::Esc;
      break;
    } else if (k >= 32 && k <= 126) {
      if (firstKeyReplaces) {
        // The old text is blanked before the buffer is cleared, because its length tells how many
        // cells to wipe.
        if (!buffer.empty()) FASTDISPLAY(textCol, row, attr, std::string(buffer.size(), ' '));
        buffer.clear();
        firstKeyReplaces = false;
      }
      // In a full field the key is dropped without a sound and the loop goes on.
      if (static_cast<int>(buffer.size()) < maxLen) {
        buffer += static_cast<char>(k);
        int at = textCol + static_cast<int>(buffer.size()) - 1;
        FASTDISPLAY(at, row, attr, std::string(1, static_cast<char>(k)));
        GotoXY(at + 1, row);
      }
    } else if (k == Key::F10) {
      end = InputEnd::F10;
      break;
    } else if (k == Key::Enter) {
      break;
    }
    // Every other key is ignored.
  }
  GotoXY(keptCol, keptRow);
  // A cancelled input must not hand back the half-typed or proposed text.
  if (end != InputEnd::Enter) buffer.clear();
  return InputAnswer{end, buffer};
}
