#include "common/input_decoder.h"

#include <cstring>
#include <utility>

#include "common/cp437.h"
#include "common/keyboard.h"
#include "common/keydecode.h"

namespace {

const char PasteEnd[] = "\033[201~";
constexpr size_t PasteEndLen = sizeof PasteEnd - 1;

void Append(InputDecoder& d, const uint8_t* b, size_t n) {
  size_t room = MaxPasteBytes - d.paste.size();
  if (n > room) {
    n = room;
    d.cut = true;
  }
  d.paste.append(reinterpret_cast<const char*>(b), n);
}

// Bytes at the end of b[0..n) that may begin the end marker.
size_t MarkerPrefixAtEnd(const uint8_t* b, size_t n) {
  for (size_t k = n < PasteEndLen - 1 ? n : PasteEndLen - 1; k > 0; --k)
    if (std::memcmp(b + n - k, PasteEnd, k) == 0) return k;
  return 0;
}

// Takes paste bytes from b[0..n): up to and including the end marker when it
// is there, otherwise all but a possible start of it.
size_t TakePasteBytes(InputDecoder& d, const uint8_t* b, size_t n) {
  const void* end = memmem(b, n, PasteEnd, PasteEndLen);
  if (end) {
    size_t at = static_cast<size_t>(static_cast<const uint8_t*>(end) - b);
    Append(d, b, at);
    FinishPaste(d);
    return at + PasteEndLen;
  }
  size_t keep = MarkerPrefixAtEnd(b, n);
  Append(d, b, n - keep);
  return n - keep;
}

// The code point of the UTF-8 sequence at s[i], and its length; 0 when the
// bytes there are not one.
size_t Utf8At(const std::string& s, size_t i, char32_t& cp) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  uint8_t c = b(0);
  size_t len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (c >= 0xF5) len = 0;
  if (len == 0 || i + len > s.size()) return 0;
  cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  return len;
}

}  // namespace

size_t DecodeInputBytes(InputDecoder& d, const uint8_t* bytes, size_t n, bool inputEnded) {
  size_t pos = 0;
  while (pos < n) {
    if (d.inPaste) {
      size_t used = TakePasteBytes(d, bytes + pos, n - pos);
      if (used == 0) break;
      pos += used;
      continue;
    }
    KeyCode key = 0;
    size_t used = DecodeKey(bytes + pos, n - pos, inputEnded, key);
    if (used == 0) break;
    pos += used;
    if (key == Key::PasteStart) {
      d.inPaste = true;
      d.paste.clear();
      d.cut = false;
    } else if (key) {
      QueueKey(key);
    }
  }
  return pos;
}

void FinishPaste(InputDecoder& d, const uint8_t* waiting, size_t n) {
  if (!d.inPaste) return;
  if (waiting && n > 0) Append(d, waiting, n);
  d.inPaste = false;
  PastedText t;
  t.bytes = PasteToPcBytes(d.paste);
  t.cut = d.cut;
  d.paste.clear();
  d.paste.shrink_to_fit();
  QueuePaste(std::move(t));
}

std::string PasteToPcBytes(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint8_t c = static_cast<uint8_t>(utf8[i]);
    char32_t cp = 0;
    size_t len = c < 0x80 ? 0 : Utf8At(utf8, i, cp);
    if (len == 0) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int pc = Cp437FromCodePoint(cp);
    // The pictures of 1..31 and 127, copied from the screen, are their bytes.
    for (int k = 1; pc < 0 && k < 128; k = k == 31 ? 127 : k + 1)
      if (Cp437CodePoint(static_cast<uint8_t>(k)) == cp) pc = k;
    if (pc > 0) out += static_cast<char>(pc);
    i += len;
  }
  return out;
}
