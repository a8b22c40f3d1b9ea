/*
 * Splits a byte stream into key codes and pasted text, with InputDecoder carrying the paste state
 * from one call to the next. DecodeInputBytes hands bytes to TakePasteBytes while a paste is open
 * and to DecodeKey otherwise. Bytes it does not take must come again at the front of the next
 * call's input, since the decoder keeps no copy of them.
 */
#include "common/input_decoder.h"

#include <cstring>
#include <utility>

#include "common/cp437.h"
#include "common/keyboard.h"
#include "common/keydecode.h"
#include "common/utf8.h"

namespace {

const char PasteEnd[] = "\033[201~";
constexpr size_t PasteEndLen = sizeof PasteEnd - 1;

void Append(InputDecoder& d, const uint8_t* b, size_t n) {
  // The paste never grows past MaxPasteBytes, so this subtraction cannot wrap.
  size_t room = MaxPasteBytes - d.paste.size();
  if (n > room) {
    n = room;
    d.cut = true;
  }
  d.paste.append(reinterpret_cast<const char*>(b), n);
}

// Bytes at the end of b[0..n) that may begin the end marker.
size_t MarkerPrefixAtEnd(const uint8_t* b, size_t n) {
  // Tries the longest prefix first, so no byte of a split marker slips into the text: a chunk
  // ending in ESC [ 2 gives 3.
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
  // For "ab" and then ESC [ 2 this returns 2; the next round sees only the 3 held bytes and
  // returns 0, which ends the caller's loop.
  return n - keep;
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
  t.text = std::move(d.paste);
  t.cut = d.cut;
  d.paste.clear();
  // Releases the buffer, which a long paste could otherwise leave at megabytes.
  d.paste.shrink_to_fit();
  QueuePaste(std::move(t));
}

std::string PasteToPcBytes(const std::string& utf8, size_t* leftOut) {
  std::string out;
  out.reserve(utf8.size());
  size_t left = 0;
  const auto* u = reinterpret_cast<const uint8_t*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    // ASCII gets -1 to share the byte-for-byte copy below with malformed UTF-8, so neither reaches
    // PcByteOf.
    const int len = u[i] < 0x80 ? -1 : DecodeUtf8(u + i, utf8.size() - i, cp);
    if (len <= 0) {
      out += static_cast<char>(u[i]);
      ++i;
      continue;
    }
    const int pc = PcByteOf(cp);
    if (pc > 0)
      out += static_cast<char>(pc);
    else
      ++left;
    i += static_cast<size_t>(len);
  }
  if (leftOut) *leftOut = left;
  return out;
}
