// Splits what the terminal sends into keys and bracketed pastes. A paste
// (ESC [200~ text ESC [201~) may arrive over many reads; the decoder keeps
// its text until the end marker comes, then queues it as one Key::Paste.
// Keys go to the key queue as the key decoder gives them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct InputDecoder {
  bool inPaste = false;  // between the paste's start and end markers
  std::string paste;     // the paste's bytes so far, as the terminal sent them
  bool cut = false;      // the paste grew past MaxPasteBytes: the rest is not kept
};

// The most bytes of one paste that are kept (the heap holds far less text).
constexpr size_t MaxPasteBytes = 16u << 20;

// Decodes what it can of bytes[0..n) and returns how many bytes it took; the
// rest (the start of a key sequence or of a paste's end marker) waits for
// more input. With inputEnded a key sequence is complete however short, as
// for DecodeKey; a paste stays open until its end marker.
size_t DecodeInputBytes(InputDecoder& d, const uint8_t* bytes, size_t n, bool inputEnded);
// Queues an open paste as it stands (a terminal that never sent the end),
// with the n bytes that DecodeInputBytes left waiting (the start of an end
// marker that never came on): they were sent inside the paste, so they are
// its text, not keys.
void FinishPaste(InputDecoder& d, const uint8_t* waiting = nullptr, size_t n = 0);
// The PC bytes of pasted UTF-8 text: characters that code page 437 has
// become their byte, ASCII and control bytes stay as they are, bytes that
// are not UTF-8 stay as they came (as a file's bytes would load); characters
// that code page 437 lacks are left out and counted in leftOut.
std::string PasteToPcBytes(const std::string& utf8, size_t* leftOut = nullptr);
