// Terminal input split into keys and bracketed pastes comes out the same
// however the reads cut it: the bytes decoded in one read and the same bytes
// in reads of the sizes the input's first bytes choose give the same keys and
// the same pasted texts. Every Key::Paste in the queue has its text, no
// paste comes without a CSI start, and once the input has ended only a
// paste's possible end marker waits undecoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/input_decoder.h"
#include "common/keyboard.h"
#include "common/testing/headless.h"

namespace {

struct Decoded {
  std::vector<KeyCode> keys;
  std::vector<std::string> pastes;
  std::vector<bool> cut;
};

// Reads the queue empty; a Key::Paste without a text of its own ends the run.
Decoded TakeQueue() {
  Decoded out;
  while (QueuedKeys() > 0) {
    const KeyCode k = ReadKey();
    if (k > 511 && k != Key::Paste) std::abort();  // PasteStart never reaches the queue
    out.keys.push_back(k);
    if (k != Key::Paste) continue;
    PastedText t = TakePastedText();
    out.pastes.push_back(t.text);
    out.cut.push_back(t.cut);
  }
  if (!TakePastedText().text.empty()) std::abort();
  return out;
}

// Feeds the reads one after another as the terminal presenter does: what a
// read leaves undecoded goes before the next; the input ends with the last.
Decoded Feed(const std::string& input, const std::vector<size_t>& reads) {
  ClearKeyQueue();
  InputDecoder d;
  std::string pending;
  size_t at = 0;
  for (size_t i = 0; at < input.size() || i == 0; ++i) {
    const size_t n = std::min(reads[i % reads.size()], input.size() - at);
    pending.append(input, at, n);
    at += n;
    const bool ended = at == input.size();
    const size_t used = DecodeInputBytes(d, reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), ended);
    if (used > pending.size()) std::abort();
    pending.erase(0, used);
    if (ended) {
      // A key sequence is complete however short; only a paste's end marker may wait.
      if (!d.inPaste && !pending.empty()) std::abort();
      if (d.inPaste && (pending.size() >= 6 || std::memcmp(pending.data(), "\033[201~", pending.size()) != 0))
        std::abort();
    }
  }
  // As the terminal does when the end marker never comes.
  FinishPaste(d, reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
  return TakeQueue();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (HeadlessStart(), true);  // the key queue's presenter
  (void)started;
  if (size == 0) return 0;
  // The first byte says how many read sizes follow (1..8), each 1..64 bytes.
  const size_t sizes = 1 + data[0] % 8;
  if (size < 1 + sizes) return 0;
  std::vector<size_t> reads;
  for (size_t i = 0; i < sizes; ++i) reads.push_back(1 + data[1 + i] % 64);
  const std::string input(reinterpret_cast<const char*>(data + 1 + sizes), size - 1 - sizes);

  const Decoded whole = Feed(input, {input.size() + 1});
  const Decoded pieces = Feed(input, reads);
  if (whole.keys != pieces.keys || whole.pastes != pieces.pastes || whole.cut != pieces.cut) std::abort();
  // (The key decoder reads the paste's start as the key sequence CSI 200 ~,
  // its number as a number, sub-parameters and all.)
  if (input.find("\033[") == std::string::npos && !whole.pastes.empty()) std::abort();
  return 0;
}
