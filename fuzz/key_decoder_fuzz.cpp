// Any bytes a terminal may send decode into keys: the decoder never takes
// more bytes than it was given, always makes progress once the input has
// ended, and gives only key codes of the PC (0..511) or the paste markers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/input_decoder.h"
#include "common/keyboard.h"
#include "common/keydecode.h"
#include "common/testing/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (HeadlessStart(), true);  // the key queue's presenter
  (void)started;
  for (size_t pos = 0; pos < size;) {
    KeyCode key = 0;
    const size_t took = DecodeKey(data + pos, size - pos, true, key);
    if (took == 0 || took > size - pos) std::abort();
    if (key > 511 && key != Key::PasteStart && key != Key::Paste) std::abort();
    pos += took;
  }
  InputDecoder d;
  for (size_t pos = 0; pos < size;) {
    const size_t took = DecodeInputBytes(d, data + pos, size - pos, true);
    if (took > size - pos) std::abort();
    if (took == 0) break;  // the rest waits for a paste's end marker
    pos += took;
  }
  FinishPaste(d);
  ClearKeyQueue();
  (void)TakePastedText();
  (void)PasteToPcBytes(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
