// The one-line input field used by every dialog on the message row. Text is
// only added or taken away at its end; the first printable key replaces the
// proposed value, unless Backspace came first. A field that may hold more
// than the row has room for scrolls: it shows the end of its text.
#include "editor/screen/input_line.h"

#include "common/input_decoder.h"
#include "editor/screen/screen.h"

std::string InputAnswer::AsText() const {
  switch (end) {
    case InputEnd::Esc: return std::string(1, '\x1B');
    case InputEnd::F10: return std::string(1, '\x12');
    case InputEnd::Enter: break;
  }
  return text;
}

namespace {

// Where the typed text stands on its row.
struct Field {
  int textCol = 1, row = 1;
  int width = 0;         // cells from textCol to the row's end
  bool scrolls = false;  // the text may grow longer than the cells
  uint8_t attr = 0;
};

// A scrolling field shows its text's end, the cursor on the cell after it
// (the field's last cell once the text fills the rest).
void ShowScrolled(const Field& f, const std::string& buffer) {
  const size_t room = static_cast<size_t>(f.width - 1);
  const std::string shown = buffer.size() <= room ? buffer : buffer.substr(buffer.size() - room);
  FASTDISPLAY(f.textCol, f.row, f.attr, shown + std::string(static_cast<size_t>(f.width) - shown.size(), ' '));
  GotoXY(f.textCol + static_cast<int>(shown.size()), f.row);
}

// What a key adds to the text. The proposed value goes at the first one,
// unless Backspace came first; a full field takes nothing more, silently.
void Append(const Field& f, std::string& buffer, bool& firstKeyReplaces, char c, int maxLen) {
  if (firstKeyReplaces) {
    if (!buffer.empty() && !f.scrolls) FASTDISPLAY(f.textCol, f.row, f.attr, std::string(buffer.size(), ' '));
    buffer.clear();
    firstKeyReplaces = false;
  }
  if (static_cast<int>(buffer.size()) >= maxLen) return;
  buffer += c;
  if (f.scrolls) return ShowScrolled(f, buffer);
  const int at = f.textCol + static_cast<int>(buffer.size()) - 1;
  FASTDISPLAY(at, f.row, f.attr, std::string(1, c));
  GotoXY(at + 1, f.row);
}

}  // namespace

InputAnswer InputLine(const std::string& prompt, const std::string& proposed, int col, int row, int maxLen,
                      uint8_t attr) {
  const int keptCol = WhereX(), keptRow = WhereY();
  const std::string shownPrompt = prompt.substr(0, 80);
  Field f;
  f.textCol = col + static_cast<int>(shownPrompt.size());
  f.row = row;
  f.width = ScreenCols - f.textCol + 1;
  f.scrolls = maxLen > f.width;
  f.attr = attr;

  std::string buffer = proposed.substr(0, f.scrolls ? static_cast<size_t>(maxLen) : 80);
  if (f.scrolls) {
    ScrollWindow(col, row, ScreenCols, row, 0, attr);
    FASTDISPLAY(col, row, attr, shownPrompt);
    ShowScrolled(f, buffer);
  } else {
    ScrollWindow(col, row, f.textCol + maxLen - 1, row, 0, attr);
    WriteField(col, row, 1, attr, shownPrompt + buffer);
    GotoXY(f.textCol + static_cast<int>(buffer.size()), row);
  }
  bool firstKeyReplaces = true;
  InputEnd end = InputEnd::Enter;

  for (;;) {
    KeyCode k = GetKey();
    if (k == Key::Backspace || k == Key::Left) {
      if (!buffer.empty()) {
        buffer.pop_back();
        if (f.scrolls) {
          ShowScrolled(f, buffer);
        } else {
          int at = f.textCol + static_cast<int>(buffer.size());
          FASTDISPLAY(at, row, attr, " ");
          GotoXY(at, row);
        }
      }
      firstKeyReplaces = false;
    } else if (k == Key::Esc) {
      end = InputEnd::Esc;
      break;
    } else if (k >= 32 && k <= 126) {
      Append(f, buffer, firstKeyReplaces, static_cast<char>(k), maxLen);
    } else if (k == Key::Paste) {
      // A paste is typed: its first line, a tab as a blank, up to the first
      // character a key could not type here or the field's end.
      const std::string pasted = PasteToPcBytes(TakePastedText().text);
      for (const char c : pasted) {
        if (c == '\r' || c == '\n') break;
        const char ch = c == '\t' ? ' ' : c;
        if (ch < 32 || ch > 126) break;
        Append(f, buffer, firstKeyReplaces, ch, maxLen);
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
  if (end != InputEnd::Enter) buffer.clear();
  return InputAnswer{end, buffer};
}
