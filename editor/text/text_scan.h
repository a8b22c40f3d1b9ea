// Scanners of the text I/O: which lines can be copied in bulk, because they
// come out of a copy exactly as they went in, and which lines blank
// compression would change. Each has a portable form and, where the
// processor has SSE2, a form that looks at 16 bytes at a time. They give the
// same answers, except that the SSE2 run leaves a line whose end lies in the
// last 15 bytes of the n given to the caller's line-by-line path.
#pragma once
#include <cstddef>
#include <cstdint>

#include "editor/core/state.h"

// True when blank compression would change the n characters at s: a
// trailing blank, or two blanks in a row somewhere.
bool HasBlanksToCompress(const char* s, size_t n);
bool HasBlanksToCompressPortable(const char* s, size_t n);

// The length with its line end of the line at p, when it lies whole in the n
// bytes there, ends in the line end of the form given and holds at most
// maxChars (up to 255) characters; 0 otherwise.
size_t PlainLineLength(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars);

// The bytes of the longest run of such lines from p, at most maxLines of
// them; their count goes to lines.
size_t PlainRunLength(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines, int64_t& lines);
size_t PlainRunLengthPortable(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines,
                              int64_t& lines);

#if defined(__SSE2__)
size_t PlainRunLengthSse2(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines,
                          int64_t& lines);
// The SSE2 run, or the same run 32 bytes at a time where the processor has
// AVX2 (asked at run time).
size_t PlainRunLengthWide(const uint8_t* p, size_t n, LineEnds ends, size_t maxChars, int64_t maxLines,
                          int64_t& lines);
bool HasBlanksToCompressSse2(const char* s, size_t n);
#endif
