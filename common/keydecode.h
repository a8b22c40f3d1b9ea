// Turns the bytes a terminal sends for key presses into PC KeyCodes. Pure:
// it keeps no state and touches no terminal, so it is tested from byte strings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/keyboard.h"

// Decodes the key at the start of bytes[0..n). Returns the number of bytes it
// took, 0 when the bytes so far may be the start of a longer sequence and more
// are needed. With inputEnded (no more bytes came within the Esc delay) it
// always takes at least one byte: a lone ESC is then Esc (27).
// key is the decoded key, or 0 when the bytes taken give none (an unknown
// sequence, a character that code page 437 lacks); such bytes are swallowed
// whole rather than delivered as stray characters.
size_t DecodeKey(const uint8_t* bytes, size_t n, bool inputEnded, KeyCode& key);
