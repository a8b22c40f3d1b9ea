// The case of the ASCII letters a..z and A..Z, the one rule for names, mask
// matching, search options, menu keys and the ASCII letters of a text; the
// other letters of a text change case by its own form (text_chars).
#pragma once
#include <string>

constexpr unsigned char UpperAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
constexpr unsigned char LowerAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

inline std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
  return s;
}
inline std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
  return s;
}
