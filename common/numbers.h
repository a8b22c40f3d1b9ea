// Numbers in the texts of both programs: the one reader of whole numbers
// typed or stored as text, and the small formatters of the screen's fields.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A whole number as the PC system reads one: leading blanks, an optional
// sign, an optional "$" before hexadecimal digits (either case), then digits
// up to the end of the text. False for anything else: no digits, any other
// character (a trailing blank too), or a magnitude above most.
bool ParseWhole(std::string_view text, uint64_t most, int64_t& value);
// Decimal digits only (no blank, sign or "$"), at most most.
bool ParseDigits(std::string_view text, uint64_t most, int64_t& value);

// Decimal, with a "0" in front of one digit ("07", "12", "123").
std::string TwoDigits(int n);
// Hexadecimal, upper case: two digits of the low byte, four of the low word.
std::string HexByte(int value);
std::string HexWord(int value);
// Decimal left-aligned, blank-padded and cut to exactly width characters.
std::string LeftField(int64_t n, size_t width);
// Decimal right-aligned in at least width characters, padded with blanks
// ("%3d") or with zeros ("%03d").
std::string RightField(int64_t n, size_t width);
std::string ZeroField(int64_t n, size_t width);
// The position fields of row 25: LeftField of 4.
inline std::string NumberField4(int number) { return LeftField(number, 4); }
