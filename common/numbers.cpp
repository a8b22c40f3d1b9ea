/*
 * Turns text into whole numbers and numbers into fixed-style text. Both readers cap the limit and
 * share one strict digit parser, differing only in the prefixes they accept, and they leave the
 * caller's value untouched on failure. The formatters keep no state and build each result as a new
 * string.
 */
#include "common/numbers.h"

#include <charconv>

namespace {

bool ParseUnsigned(std::string_view digits, int base, uint64_t most, uint64_t& v) {
  if (digits.empty()) return false;
  const char* end = digits.data() + digits.size();
  // from_chars takes no sign and no prefix for an unsigned type: exactly the
  // digits of the base.
  const auto [at, ec] = std::from_chars(digits.data(), end, v, base);
  // Stopping before end means a foreign character, as in "12 "; a number too big for 64 bits is
  // reported through ec.
  return ec == std::errc() && at == end && v <= most;
}

}  // namespace

bool ParseWhole(std::string_view text, uint64_t most, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // One sign at most is taken, and before the "$": "-$1F" gives -31, while "$-1F" fails.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // With this cap the magnitude fits int64_t, so the cast and the negation below cannot overflow.
  if (most > static_cast<uint64_t>(INT64_MAX)) most = static_cast<uint64_t>(INT64_MAX);
  uint64_t v = 0;
  if (!ParseUnsigned(text.substr(i), base, most, v)) return false;
  value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

bool ParseDigits(std::string_view text, uint64_t most, int64_t& value) {
  if (most > static_cast<uint64_t>(INT64_MAX)) most = static_cast<uint64_t>(INT64_MAX);
  uint64_t v = 0;
  if (!ParseUnsigned(text, 10, most, v)) return false;
  value = static_cast<int64_t>(v);
  return true;
}

std::string TwoDigits(int n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }

std::string HexByte(int value) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  return {Digits[(value >> 4) & 15], Digits[value & 15]};
}

std::string HexWord(int value) { return HexByte((value >> 8) & 255) + HexByte(value & 255); }

std::string LeftField(int64_t n, size_t width) {
  std::string s = std::to_string(n);
  // Resizing both pads and cuts: at width 4, 7 becomes "7   " and 12345 becomes "1234".
  s.resize(width, ' ');
  return s;
}

std::string RightField(int64_t n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string ZeroField(int64_t n, size_t width) {
  // Negating in unsigned arithmetic keeps the lowest int64_t value defined, as its magnitude has
  // no signed form.
  std::string digits = std::to_string(n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n));
  // The sign counts towards the width but stands before the zeros: -5 at width 3 gives "-05".
  if (digits.size() + (n < 0) < width) digits.insert(0, width - digits.size() - (n < 0), '0');
  return n < 0 ? "-" + digits : digits;
}
