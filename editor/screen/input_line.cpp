// The one-line input field used by every dialog on the message row. Text is
// only added or taken away at its end; the first printable key replaces the
// proposed value, unless Backspace came first. A field that may hold more
// than the row has room for scrolls: it shows the end of its text.
#include "editor/screen/input_line.h"

#include "common/cp437.h"
#include "common/input_decoder.h"
#include "common/utf8.h"
#include "common/video.h"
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

namespace {

// Where the typed text stands on its row.
struct Field {
  int textCol = 1, row = 1;
  int width = 0;         // cells from textCol to the row's end
  bool scrolls = false;  // the text may grow longer than the cells
  uint8_t attr = 0;
  // A field of characters keeps one byte a character: ASCII, and the
  // others by the bytes of its own table, which its cells show.
  bool characters = false;
  CharTable chars;
};

// A byte of the proposed value that is not UTF-8 (a PC text's search, a
// name in another character set) is kept in the field's table as one of
// these code points (no character has them), so that the answer gives the
// very byte back.
constexpr char32_t RawByte = 0xDC00;
bool IsRawByte(char32_t cp) { return cp >= RawByte + 0x80 && cp <= RawByte + 0xFF; }

// The cells from col on show the field's characters of text.
void ShowCharacters(const Field& f, int col, const std::string& text) {
  if (!f.characters) return;
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= ScreenCols; ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 128) continue;
    char32_t cp = TableCodePoint(f.chars, b);
    if (IsRawByte(cp)) cp = Cp437CodePoint(static_cast<uint8_t>(cp - RawByte));
    StoreCellPoint((f.row - 1) * ScreenCols + col - 1 + static_cast<int>(i), FitsOneCell(cp) ? cp : PlaceholderPoint);
  }
}

// A scrolling field shows its text's end, the cursor on the cell after it
// (the field's last cell once the text fills the rest).
void ShowScrolled(const Field& f, const std::string& buffer) {
  const size_t room = static_cast<size_t>(f.width - 1);
  const std::string shown = buffer.size() <= room ? buffer : buffer.substr(buffer.size() - room);
  FASTDISPLAY(f.textCol, f.row, f.attr, shown + std::string(static_cast<size_t>(f.width) - shown.size(), ' '));
  ShowCharacters(f, f.textCol, shown);
  GotoXY(f.textCol + static_cast<int>(shown.size()), f.row);
}

// What a key adds to the text. The proposed value goes at the first one,
// unless Backspace came first; a full field takes nothing more, silently.
void Append(Field& f, std::string& buffer, bool& firstKeyReplaces, char c, int maxLen) {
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
  ShowCharacters(f, at, std::string(1, c));
  GotoXY(at + 1, f.row);
}

// The byte of a typed character in a field of characters, -1 when it takes
// none (its table is full).
int FieldByte(Field& f, char32_t cp) { return AddToTable(f.chars, cp); }

// The field's bytes of UTF-8 text; bytes that are not UTF-8 are kept as
// they are (RawByte), characters the full table cannot take are left out.
std::string FieldBytesOf(Field& f, const std::string& utf8) {
  std::string out;
  const auto* u = reinterpret_cast<const uint8_t*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = u[i];
    int len = u[i] < 0x80 ? 1 : DecodeUtf8(u + i, utf8.size() - i, cp);
    if (len <= 0) {
      cp = RawByte + u[i];
      len = 1;
    }
    const int b = cp < 128 ? static_cast<int>(cp) : FieldByte(f, cp);
    if (b >= 0) out += static_cast<char>(b);
    i += static_cast<size_t>(len);
  }
  return out;
}

// A paste is typed: its first line, a tab as a blank, up to the first
// character a key could not type here or the field's end.
void TypePaste(Field& f, std::string& buffer, bool& firstKeyReplaces, int maxLen) {
  std::string pasted = TakePastedText().text;
  pasted = f.characters ? FieldBytesOf(f, pasted) : PasteToPcBytes(pasted);
  for (const char c : pasted) {
    if (c == '\r' || c == '\n') break;
    const uint8_t b = static_cast<uint8_t>(c == '\t' ? ' ' : c);
    // A field of characters takes every byte its table gives; a PC field ASCII only.
    if (b < 32 || b == 127 || (!f.characters && b > 126)) break;
    Append(f, buffer, firstKeyReplaces, static_cast<char>(b), maxLen);
  }
}

// The field's bytes given back as the characters they stand for, in UTF-8
// (a byte that stood for itself comes back as that byte).
std::string FieldUtf8(const Field& f, const std::string& buffer) {
  std::string utf8;
  for (char c : buffer) {
    const char32_t cp = TableCodePoint(f.chars, static_cast<uint8_t>(c));
    if (IsRawByte(cp))
      utf8 += static_cast<char>(cp - RawByte);
    else
      AppendUtf8(utf8, cp);
  }
  return utf8;
}

}  // namespace

InputAnswer InputLine(const std::string& prompt, const std::string& proposed, int col, int row, int maxLen,
                      uint8_t attr, bool characters) {
  const int keptCol = WhereX(), keptRow = WhereY();
  const std::string shownPrompt = prompt.substr(0, 80);
  Field f;
  f.textCol = col + static_cast<int>(shownPrompt.size());
  f.row = row;
  f.width = ScreenCols - f.textCol + 1;
  f.scrolls = maxLen > f.width;
  f.attr = attr;
  f.characters = characters;

  std::string buffer = characters ? FieldBytesOf(f, proposed) : proposed;
  buffer = buffer.substr(0, f.scrolls ? static_cast<size_t>(maxLen) : 80);
  if (f.scrolls) {
    ScrollWindow(col, row, ScreenCols, row, 0, attr);
    FASTDISPLAY(col, row, attr, shownPrompt);
    ShowScrolled(f, buffer);
  } else {
    ScrollWindow(col, row, f.textCol + maxLen - 1, row, 0, attr);
    WriteField(col, row, 1, attr, shownPrompt + buffer);
    ShowCharacters(f, f.textCol, buffer);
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
    } else if (characters && ((k >= 128 && k <= 255) || k >= Key::FirstCodePoint)) {
      const int b = FieldByte(f, KeyCodePoint(k));
      if (b > 0) Append(f, buffer, firstKeyReplaces, static_cast<char>(b), maxLen);
    } else if (k == Key::Paste) {
      TypePaste(f, buffer, firstKeyReplaces, maxLen);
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
  if (characters) buffer = FieldUtf8(f, buffer);
  return InputAnswer{end, buffer};
}
