// Code page 437, the PC's character set, in Unicode: what the terminal shows
// for each character byte, and the way back for typed characters.
#pragma once
#include <cstdint>

// The glyph of byte code as a UTF-8 string (code 0 is a blank; 1..31 and 127
// are the PC's pictures, not control characters).
const char* Cp437Glyph(uint8_t code);
// The same glyph as one Unicode code point.
char32_t Cp437CodePoint(uint8_t code);
// The byte whose glyph is the code point, or -1 when code page 437 has none.
// ASCII maps to itself; the pictures of 1..31 are not returned, as those
// bytes are the control keys.
int Cp437FromCodePoint(char32_t cp);
// The byte of a character as text: its byte as Cp437FromCodePoint gives it,
// and for the pictures of 1..31 and 127 (copied from a screen) those bytes;
// -1 when code page 437 lacks it.
int PcByteOf(char32_t cp);
