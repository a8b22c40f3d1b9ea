/*
 * Translates between character bytes and Unicode from one table of UTF-8 glyphs. Cp437Glyph reads
 * that table directly; the two code point functions use a second table, decoded from the first
 * when it is first needed, so a change to a glyph carries over to both directions. The way back is
 * a linear search, after shortcuts for ASCII and a few look-alikes.
 */
#include "common/cp437.h"

namespace {
// One entry a byte, sixteen to a line.
const char* const glyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// Decodes the first character of s, with its length taken from the lead byte: "é" is C3 A9, so 03
// << 6 | 29 gives E9 (all hexadecimal). Nothing is validated, so s must be well-formed UTF-8, as
// the glyphs are.
char32_t Decode(const char* s) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  if (u[0] < 0x80) return u[0];
  if (u[0] < 0xE0) return (char32_t(u[0] & 0x1F) << 6) | (u[1] & 0x3F);
  if (u[0] < 0xF0) return (char32_t(u[0] & 0x0F) << 12) | (char32_t(u[1] & 0x3F) << 6) | (u[2] & 0x3F);
  return (char32_t(u[0] & 0x07) << 18) | (char32_t(u[1] & 0x3F) << 12) | (char32_t(u[2] & 0x3F) << 6) |
         (u[3] & 0x3F);
}

struct CodePoints {
  char32_t cp[256];
  CodePoints() {
    for (int i = 0; i < 256; ++i) cp[i] = Decode(glyphs[i]);
  }
};
const CodePoints& Table() {
  static const CodePoints table;
  return table;
}
}  // namespace

const char* Cp437Glyph(uint8_t code) { return glyphs[code]; }

char32_t Cp437CodePoint(uint8_t code) { return Table().cp[code]; }

int Cp437FromCodePoint(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<int>(cp);
  // Control codes and 127 end here, so that they cannot match a glyph below.
  if (cp < 128) return -1;
  // Letters that keyboards produce in their Greek form where the PC has the
  // look-alike Latin or symbol character.
  if (cp == U'β') return 0xE1;
  if (cp == U'μ') return 0xE6;
  if (cp == U'\u2126') return 0xEA;  // the ohm sign
  const CodePoints& t = Table();
  // Starting at 127 still finds the house picture of that byte, while the pictures of 1..31 give
  // -1.
  for (int i = 127; i < 256; ++i)
    if (t.cp[i] == cp) return i;
  return -1;
}
