// Scanners of the text I/O: they decide, a line at a time, whether a line
// comes out of a save exactly as it went in, so that such lines can be copied
// in bulk. Each has a portable form and, where the processor has SSE2, a form
// that looks at 16 bytes at a time. They give the same answers, except that
// the SSE2 form leaves a line whose end lies in the last 15 bytes of the n
// given to the caller's line-by-line path.
#pragma once
#include <cstddef>
#include <cstdint>

#include "editor/core/state.h"

// True when blank compression would change the n characters at s: a
// trailing blank, or two blanks in a row somewhere.
bool HasBlanksToCompress(const char* s, size_t n);
bool HasBlanksToCompressPortable(const char* s, size_t n);

// The length with its line end of the line at p, when it lies whole in the n
// bytes there, ends in the line end of the form given, holds at most
// maxChars (up to 255) characters and no tab, and (with compress) nothing that blank compression
// would change; 0 otherwise.
size_t PlainLineLength(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars);
size_t PlainLineLengthPortable(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars);

// The bytes of the longest run of such lines from p, at most maxLines of
// them; their count goes to lines.
size_t PlainRunLength(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars, int64_t maxLines,
                      int64_t& lines);
size_t PlainRunLengthPortable(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars,
                              int64_t maxLines, int64_t& lines);

#if defined(__SSE2__)
size_t PlainRunLengthSse2(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars,
                          int64_t maxLines, int64_t& lines);
bool HasBlanksToCompressSse2(const char* s, size_t n);
size_t PlainLineLengthSse2(const uint8_t* p, size_t n, LineEnds ends, bool compress, size_t maxChars);
#endif
