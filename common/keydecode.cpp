#include "common/keydecode.h"

#include "common/cp437.h"
#include "common/utf8.h"

// Sequences follow the xterm conventions that tmux, screen and the Linux
// console share: CSI n ; m ~ for the editing keys and F5 up, CSI 1 ; m X and
// SS3 X for the arrows, Home, End and F1..F4, where m - 1 is a bit set of the
// modifiers (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).

namespace {
constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4, ModMeta = 8;

// PC scan codes of one key, plain and with each modifier. The PC has no
// separate Shift code for the cursor keys: Shift gives the plain key.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes HomeKey{71, 71, 119, 151}, UpKey{72, 72, 141, 152}, PgUpKey{73, 73, 132, 153},
    LeftKey{75, 75, 115, 155}, RightKey{77, 77, 116, 157}, EndKey{79, 79, 117, 159}, DownKey{80, 80, 145, 160},
    PgDnKey{81, 81, 118, 161}, InsKey{82, 82, 146, 162}, DelKey{83, 83, 147, 163};

ScanCodes FunctionKey(int f) {  // 1..12
  if (f <= 10) {
    auto s = static_cast<uint8_t>(58 + f);
    return {s, static_cast<uint8_t>(s + 25), static_cast<uint8_t>(s + 35), static_cast<uint8_t>(s + 45)};
  }
  auto k = static_cast<uint8_t>(f - 11);
  return {static_cast<uint8_t>(133 + k), static_cast<uint8_t>(135 + k), static_cast<uint8_t>(137 + k),
          static_cast<uint8_t>(139 + k)};
}

KeyCode WithModifiers(ScanCodes s, int mods) {
  uint8_t code = s.plain;
  if (mods & ModCtrl)
    code = s.ctrl;
  else if (mods & (ModAlt | ModMeta))
    code = s.alt;
  else if (mods & ModShift)
    code = s.shift;
  return static_cast<KeyCode>(256 + code);
}

// The key of a final byte used by both CSI 1 ; m X and SS3 X; false if none.
bool LetterKey(uint8_t final, ScanCodes& s) {
  switch (final) {
    case 'A': s = UpKey; return true;
    case 'B': s = DownKey; return true;
    case 'C': s = RightKey; return true;
    case 'D': s = LeftKey; return true;
    case 'H': s = HomeKey; return true;
    case 'F': s = EndKey; return true;
    case 'P': s = FunctionKey(1); return true;
    case 'Q': s = FunctionKey(2); return true;
    case 'R': s = FunctionKey(3); return true;
    case 'S': s = FunctionKey(4); return true;
    default: return false;
  }
}

// The key of CSI n ~; false if none.
bool TildeKey(int n, ScanCodes& s) {
  switch (n) {
    case 1: case 7: s = HomeKey; return true;
    case 2: s = InsKey; return true;
    case 3: s = DelKey; return true;
    case 4: case 8: s = EndKey; return true;
    case 5: s = PgUpKey; return true;
    case 6: s = PgDnKey; return true;
    case 11: case 12: case 13: case 14: case 15: s = FunctionKey(n - 10); return true;
    case 17: case 18: case 19: case 20: case 21: s = FunctionKey(n - 11); return true;
    case 23: case 24: s = FunctionKey(n - 12); return true;
    default: return false;
  }
}

int Modifiers(int param) { return param >= 2 ? param - 1 : 0; }

// Keypad keys in application mode (SS3 j..y, M, X) give their characters.
KeyCode KeypadKey(uint8_t final) {
  if (final == 'M') return Key::Enter;
  if (final == 'X') return '=';
  if (final >= 'j' && final <= 'y') return static_cast<KeyCode>("*+,-./0123456789"[final - 'j']);
  return 0;
}

// Esc followed by a character: the PC's Alt key codes where it has one.
KeyCode AltKey(uint8_t c) {
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return Key::Alt(static_cast<char>(c));
  if (c >= '1' && c <= '9') return static_cast<KeyCode>(256 + 120 + (c - '1'));
  switch (c) {
    case '0': return 256 + 129;
    case '-': return 256 + 130;
    case '=': return 256 + 131;
    default: return 0;
  }
}

// ESC [ ... : bytes[0..1] are ESC [.
size_t DecodeCsi(const uint8_t* b, size_t n, bool inputEnded, KeyCode& key) {
  key = 0;
  // The Linux console's F1..F5: ESC [ [ A..E.
  if (n >= 3 && b[2] == '[') {
    if (n < 4) return inputEnded ? n : 0;
    if (b[3] >= 'A' && b[3] <= 'E') key = static_cast<KeyCode>(256 + 59 + (b[3] - 'A'));
    return 4;
  }
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  bool odd = false;  // private markers, sub-parameters, intermediates: not a key
  bool sub = false;
  size_t i = 2;
  for (; i < n; ++i) {
    uint8_t c = b[i];
    if (c >= '0' && c <= '9') {
      if (!sub && count < 4 && params[count] < 10000) params[count] = params[count] * 10 + (c - '0');
    } else if (c == ';') {
      ++count;
      sub = false;
    } else if (c == ':') {
      sub = true;  // keep the main value of a parameter, drop its sub-parameters
    } else if (c >= 0x3C && c <= 0x3F) {
      odd = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      odd = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return i;  // a control byte or a character inside: the sequence was cut; drop what came
    }
  }
  if (i == n) return inputEnded ? n : 0;
  uint8_t final = b[i];
  size_t used = i + 1;
  if (odd || count >= 4) return used;
  ScanCodes s{};
  if (final == '~') {
    if (params[0] == 200 && count == 0)
      key = Key::PasteStart;  // bracketed paste: the input layer takes the text
    else if (TildeKey(params[0], s))
      key = WithModifiers(s, Modifiers(params[1]));
  } else if (final == 'Z') {
    key = Key::ShiftTab;
  } else if (count >= 1 && params[0] > 1) {
    // A key with modifiers is CSI 1 ; m X (an empty first number is 1 too);
    // another first number is a report, the cursor position's
    // (CSI row ; column R), not F3.
  } else if (LetterKey(final, s)) {
    key = WithModifiers(s, Modifiers(count >= 1 ? params[1] : 0));
  }
  return used;
}

// ESC O ... : bytes[0..1] are ESC O.
size_t DecodeSs3(const uint8_t* b, size_t n, bool inputEnded, KeyCode& key) {
  key = 0;
  size_t i = 2;
  int mod = 0;
  while (i < n && b[i] >= '0' && b[i] <= '9' && i < 6) mod = mod * 10 + (b[i++] - '0');
  if (i == n) {
    if (!inputEnded) return 0;
    if (n == 2) key = AltKey('O');  // Esc then a capital O typed on its own
    return n;
  }
  ScanCodes s{};
  if (LetterKey(b[i], s))
    key = WithModifiers(s, Modifiers(mod));
  else if (b[i] >= 0x20 && b[i] <= 0x7E)
    key = KeypadKey(b[i]);
  else
    return i;  // cut short by a control byte
  return i + 1;
}

// The most bytes a control string from the terminal is looked for in.
constexpr size_t MaxControlString = 1024;

// ESC P (DCS), ESC ] (OSC), ESC _ (APC), ESC ^ (PM): a string the terminal
// sends in answer to a question (its version, a colour), up to its end, ST
// (ESC \) or, for OSC, BEL. Another program's question (one run with F10)
// can leave such an answer to arrive at the editor: it is no key, and its
// text must not be typed. Returns the bytes of the whole string; 0 when more
// are needed; NotAControlString when the bytes are no such string (ESC P
// alone, or followed by keys, is Alt-P).
constexpr size_t NotAControlString = ~size_t(0);
size_t DecodeControlString(const uint8_t* b, size_t n, bool inputEnded) {
  const size_t end = n < MaxControlString ? n : MaxControlString;
  for (size_t i = 2; i < end; ++i) {
    if (b[i] == 0x07 && b[1] == ']') return i + 1;
    if (b[i] != 0x1B) continue;
    if (i + 1 == n) break;
    return b[i + 1] == '\\' ? i + 2 : NotAControlString;
  }
  return inputEnded || n >= MaxControlString ? NotAControlString : 0;
}

// A UTF-8 character starting with lead byte b[0] >= 0x80: the PC byte of
// the character when code page 437 has it, else a code point key. Bytes that
// are not UTF-8 are dropped one by one.
size_t DecodeCharacter(const uint8_t* b, size_t n, bool inputEnded, KeyCode& key) {
  key = 0;
  char32_t cp;
  const int len = DecodeUtf8(b, n, cp);
  if (len < 0) return 1;
  if (len == 0) return inputEnded ? n : 0;
  key = CodePointKey(cp);
  return static_cast<size_t>(len);
}
}  // namespace

size_t DecodeKey(const uint8_t* b, size_t n, bool inputEnded, KeyCode& key) {
  key = 0;
  if (n == 0) return 0;
  uint8_t c = b[0];
  if (c == 0x1B) {
    if (n == 1) {
      if (!inputEnded) return 0;
      key = Key::Esc;
      return 1;
    }
    if (b[1] == '[') return DecodeCsi(b, n, inputEnded, key);
    if (b[1] == 'O') return DecodeSs3(b, n, inputEnded, key);
    if (b[1] == 'P' || b[1] == ']' || b[1] == '_' || b[1] == '^') {
      const size_t used = DecodeControlString(b, n, inputEnded);
      if (used != NotAControlString) return used;
    }
    if (b[1] < 0x20 || b[1] >= 0x7F) {
      // Esc, then a control key or a non-ASCII character of its own: the PC
      // has no Alt forms of these, and Esc followed quickly by Enter or
      // Backspace must stay two keys.
      key = Key::Esc;
      return 1;
    }
    key = AltKey(b[1]);
    return 2;  // Alt with a character the PC has no code for is dropped
  }
  if (c == 0x7F || c == 0x08) {
    key = Key::Backspace;
    return 1;
  }
  if (c == 0) {
    key = 256 + 3;  // Ctrl-@: the PC's NUL key, an extended code
    return 1;
  }
  if (c < 0x80) {
    key = c;
    return 1;
  }
  return DecodeCharacter(b, n, inputEnded, key);
}
