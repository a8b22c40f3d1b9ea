// Terminal input split into keys and bracketed pastes, fed in pieces as the
// terminal's reads would bring it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/input_decoder.h"
#include "common/keyboard.h"
#include "common/testing/headless.h"

namespace {

struct Decoded {
  std::vector<KeyCode> keys;         // Key::Paste for each paste
  std::vector<std::string> pastes;  // their texts, in order
};

// Feeds the chunks one after another as separate reads, keeping undecoded
// bytes for the next read as the terminal presenter does, then reads the queue.
Decoded Feed(const std::vector<std::string>& chunks, bool endedAtLast = true) {
  HeadlessStart();
  InputDecoder d;
  std::string pending;
  for (size_t i = 0; i < chunks.size(); ++i) {
    pending += chunks[i];
    const bool ended = endedAtLast && i + 1 == chunks.size();
    size_t used = DecodeInputBytes(d, reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), ended);
    pending.erase(0, used);
  }
  Decoded out;
  while (QueuedKeys() > 0) {
    KeyCode k = ReadKey();
    out.keys.push_back(k);
    if (k == Key::Paste) out.pastes.push_back(TakePastedText().text);
  }
  return out;
}

const std::string Start = "\033[200~", End = "\033[201~";

TEST(InputDecoderTest, PasteBetweenMarkersIsOneTextWithKeysAroundIt) {
  Decoded d = Feed({"a" + Start + "line 1\r\tx\033[A" + End + "\033[B"});
  EXPECT_EQ(d.keys, (std::vector<KeyCode>{'a', Key::Paste, Key::Down}));
  // Inside a paste even ESC sequences and control bytes are text.
  EXPECT_EQ(d.pastes, (std::vector<std::string>{"line 1\r\tx\033[A"}));
}

TEST(InputDecoderTest, MarkersSplitAcrossReadsAtEveryByte) {
  const std::string whole = "k" + Start + "ab\ncd" + End + "z";
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Decoded d = Feed({whole.substr(0, cut), whole.substr(cut)});
    EXPECT_EQ(d.keys, (std::vector<KeyCode>{'k', Key::Paste, 'z'}));
    EXPECT_EQ(d.pastes, (std::vector<std::string>{"ab\ncd"}));
  }
}

TEST(InputDecoderTest, PasteStaysOpenUntilItsEndMarkerOrFinish) {
  HeadlessStart();
  InputDecoder d;
  const std::string part = Start + "half a paste \033[20";
  size_t used = DecodeInputBytes(d, reinterpret_cast<const uint8_t*>(part.data()), part.size(), true);
  // The possible start of the end marker waits; nothing is queued yet.
  EXPECT_EQ(used, part.size() - 4);
  EXPECT_TRUE(d.inPaste);
  EXPECT_EQ(QueuedKeys(), 0);
  // The terminal never sends the rest: the waiting bytes are the paste's.
  FinishPaste(d, reinterpret_cast<const uint8_t*>(part.data()) + used, part.size() - used);
  ASSERT_EQ(ReadKey(), Key::Paste);
  EXPECT_EQ(TakePastedText().text, "half a paste \033[20");
  EXPECT_EQ(QueuedKeys(), 0);
}

TEST(InputDecoderTest, LoneEndMarkerIsNoKey) {
  Decoded d = Feed({End + "x"});
  EXPECT_EQ(d.keys, (std::vector<KeyCode>{'x'}));
}

TEST(InputDecoderTest, PastedUtf8BecomesCodePage437Bytes) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"ASCII and controls stay", "a\tb\x01\x1a", "a\tb\x01\x1a"},
      {"box lines and blocks", "\u2554\u2550\u2557\u2588", "\xc9\xcd\xbb\xdb"},
      {"the pictures of 1 and 127", "\u263a\u2302", "\x01\x7f"},
      {"latin letters", "\u00e9\u00fc", "\x82\x81"},
      {"characters the PC lacks are left out", "a\u20acb\U0001F600c", "abc"},
      {"bytes that are not UTF-8 stay", "a\xff\xe9z", "a\xff\xe9z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PasteToPcBytes(c.in), c.out);
  }
}

TEST(InputDecoderTest, FlushOfTypedAheadKeysKeepsPastes) {
  HeadlessStart();
  QueueKey('a');
  QueuePaste({"pasted", false});
  QueueKey('b');
  QueuePaste({"second", false});
  FlushTypeAhead();
  ASSERT_EQ(QueuedKeys(), 2);
  ASSERT_EQ(ReadKey(), Key::Paste);
  ASSERT_EQ(ReadKey(), Key::Paste);
  // A reader that ignored the first paste's key does not shift the texts.
  EXPECT_EQ(TakePastedText().text, "second");
}

}  // namespace
