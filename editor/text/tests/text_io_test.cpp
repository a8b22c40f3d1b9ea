// The text I/O: the scanners of the bulk copy (both forms of each), the line
// reader across buffer boundaries, the line writer in both line-end forms,
// and the bulk copy's stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ioresult.h"
#include "common/tests/fresh_output.h"
#include "config/settings.h"
#include "editor/files/tests/files_fixture.h"
#include "editor/text/text_io.h"
#include "editor/text/text_scan.h"

namespace {

constexpr LineEnds CrLf = LineEnds::CrLf, Lf = LineEnds::Lf;

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct ScanCase {
  const char* what;
  std::string line;  // between plain lines of the form
  LineEnds ends;
  size_t maxChars;
  bool plain;        // the run goes on past it
};

// A bulk run takes whole lines that end in the text's form and are short
// enough, and stops at the first other line; both forms of the scanner agree.
TEST(TextScanTest, BulkRunsStopAtTheFirstLineThatCannotBeCopiedAsItIs) {
  const std::string w255(255, 'w');
  const std::vector<ScanCase> cases = {
      {"a CR LF line in CR LF", "abc def\r\n", CrLf, 255, true},
      {"an LF line in LF", "abc def\n", Lf, 255, true},
      {"an LF line in CR LF", "abc def\n", CrLf, 255, false},
      {"a CR LF line in LF", "abc def\r\n", Lf, 255, false},
      {"an empty CR LF line", "\r\n", CrLf, 255, true},
      {"an empty LF line", "\n", Lf, 255, true},
      {"an empty LF line in CR LF", "\n", CrLf, 255, false},
      {"a CR inside the line is a character", "a\rb\r\n", CrLf, 255, true},
      {"a CR inside an LF line", "a\rb\n", Lf, 255, true},
      {"tabs and blanks pass as they are", "a\t  b  \r\n", CrLf, 255, true},
      {"255 characters", w255 + "\r\n", CrLf, 255, true},
      {"255 characters in LF", w255 + "\n", Lf, 255, true},
      {"256 characters", w255 + "w\r\n", CrLf, 255, false},
      {"256 characters in LF", w255 + "w\n", Lf, 255, false},
      {"longer than maxChars", std::string(81, 'w') + "\n", Lf, 80, false},
      {"as long as maxChars", std::string(80, 'w') + "\n", Lf, 80, true},
      {"a CR LF split over two blocks", std::string(14, 'w') + "\r\n", CrLf, 255, true},
      {"an LF first in a block", std::string(12, 'w') + "\n", Lf, 255, true},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string end = c.ends == CrLf ? "\r\n" : "\n";
    std::string bytes;
    for (int i = 0; i < 3; ++i) bytes += "plain " + std::to_string(i) + end;
    const size_t before = bytes.size();
    bytes += c.line;
    const size_t through = bytes.size();
    for (int i = 0; i < 5; ++i) bytes += "after " + std::to_string(i) + end;
    const size_t five = bytes.size();
    for (int i = 0; i < 5; ++i) bytes += "more " + std::to_string(i) + end;
    const int64_t limit = 9;  // lines well before the end of the bytes
    int64_t lines = -1;
    EXPECT_EQ(PlainRunLengthPortable(Bytes(bytes), bytes.size(), c.ends, c.maxChars, limit, lines),
              c.plain ? five : before);
    EXPECT_EQ(lines, c.plain ? 9 : 3);
#if defined(__SSE2__)
    EXPECT_EQ(PlainRunLengthSse2(Bytes(bytes), bytes.size(), c.ends, c.maxChars, limit, lines),
              c.plain ? five : before);
    EXPECT_EQ(lines, c.plain ? 9 : 3);
    EXPECT_EQ(PlainRunLengthWide(Bytes(bytes), bytes.size(), c.ends, c.maxChars, limit, lines),
              c.plain ? five : before);
    EXPECT_EQ(lines, c.plain ? 9 : 3);
#endif
    EXPECT_EQ(PlainLineLength(Bytes(bytes) + before, bytes.size() - before, c.ends, c.maxChars),
              c.plain ? through - before : 0);
  }
}

#if defined(__SSE2__)
// Texts made of the bytes that matter, in every mixture: the SSE2 run, the
// wide run and the portable run give the same bytes and lines.
TEST(TextScanTest, TheSse2RunAgreesWithThePortableOne) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  const char alphabet[] = {'a', ' ', '\t', '\r', '\n', '\n', 'b'};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t n = next() % 900;
    const uint32_t sparse = round % 3 == 0 ? 5 : round % 3 == 1 ? 40 : 150;  // short lines to long ones
    for (size_t i = 0; i < n; ++i) text += next() % sparse ? 'x' : alphabet[next() % sizeof alphabet];
    text += std::string(32, '\x01');  // no line end: both stop before it
    for (LineEnds ends : {CrLf, Lf})
      for (size_t maxChars : {size_t{10}, size_t{80}, size_t{255}}) {
        int64_t a = 0, b = 0;
        const size_t pa = PlainRunLengthPortable(Bytes(text), text.size(), ends, maxChars, INT64_MAX, a);
        const size_t pb = PlainRunLengthSse2(Bytes(text), text.size(), ends, maxChars, INT64_MAX, b);
        ASSERT_EQ(pa, pb) << round;
        ASSERT_EQ(a, b) << round;
        int64_t c = 0;  // 32 bytes at a time where the processor can
        ASSERT_EQ(PlainRunLengthWide(Bytes(text), text.size(), ends, maxChars, INT64_MAX, c), pa) << round;
        ASSERT_EQ(c, a) << round;
      }
  }
}
#endif

TEST(TextScanTest, BlanksToCompressAreATrailingBlankOrTwoInARow) {
  struct Case {
    std::string s;
    bool has;
  };
  std::vector<Case> cases = {{"", false}, {" ", true}, {"a b c", false}, {"a  b", true}, {"ab ", true}};
  // A pair at every place of a longer line, across the 16-byte blocks.
  for (size_t at = 0; at + 2 < 40; ++at) {
    std::string s(40, 'x');
    s[at] = s[at + 1] = ' ';
    cases.push_back({s, true});
    std::string single(40, 'x');
    single[at] = ' ';
    cases.push_back({single, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.s + "\"");
    EXPECT_EQ(HasBlanksToCompressPortable(c.s.data(), c.s.size()), c.has);
    EXPECT_EQ(HasBlanksToCompress(c.s.data(), c.s.size()), c.has);
#if defined(__SSE2__)
    EXPECT_EQ(HasBlanksToCompressSse2(c.s.data(), c.s.size()), c.has);
#endif
  }
}

class TextIoTest : public FilesTest {
 protected:
  void TearDown() override {
    for (TextChannel* ch : {&IoChannel, &OverflowChannel})
      if (IsOpen(*ch)) CloseText(*ch);
    DiscardIoResult();
    FilesTest::TearDown();
  }

  std::vector<std::string> ReadAll(const std::string& dosName, TextReadTally& tally) {
    std::vector<std::string> lines;
    AssignText(IoChannel, dosName);
    ResetText(IoChannel);
    EXPECT_EQ(IoResult(), 0);
    std::string line;
    while (!EofText(IoChannel)) {
      ReadLine(IoChannel, line, &tally);
      lines.push_back(line);
    }
    CloseText(IoChannel);
    EXPECT_EQ(IoResult(), 0);
    return lines;
  }
};

// The CR of a CR LF, or the LF itself, may be the last byte of one buffer
// and the first of the next; the line and its end come out the same.
TEST_F(TextIoTest, ALineEndSplitByTheBufferIsStillOneLineEnd) {
  for (size_t crAt : {TextIoBufferSize - 1, TextIoBufferSize - 2, TextIoBufferSize}) {
    SCOPED_TRACE(crAt);
    std::string bytes;
    std::vector<std::string> want;
    while (bytes.size() + 100 + 2 < crAt) {
      bytes += std::string(98, 'f') + "\r\n";
      want.push_back(std::string(98, 'f'));
    }
    const std::string last(crAt - bytes.size(), 'g');  // its CR stands at crAt
    bytes += last + "\r\n" + "next\r\n";
    want.push_back(last.size() > 255 ? last.substr(0, 255) : last);
    want.push_back("next");
    WriteFile("split.txt", bytes);
    TextReadTally tally;
    EXPECT_EQ(ReadAll("SPLIT.TXT", tally), want);
    EXPECT_EQ(tally.crLf, static_cast<int64_t>(want.size()));
    EXPECT_EQ(tally.lf, 0);
    EXPECT_EQ(tally.cut, last.size() > 255);
  }
  // A line of exactly 255 characters with its CR as the 256th byte is whole.
  WriteFile("full.txt", std::string(255, 'h') + "\r\n" + std::string(255, 'i') + "\n");
  TextReadTally tally;
  EXPECT_EQ(ReadAll("FULL.TXT", tally), (std::vector<std::string>{std::string(255, 'h'), std::string(255, 'i')}));
  EXPECT_FALSE(tally.cut);
  EXPECT_EQ(tally.crLf, 1);
  EXPECT_EQ(tally.lf, 1);
}

TEST_F(TextIoTest, TheWriterEndsEachLineInTheFormOfItsText) {
  struct Case {
    const char* what;
    std::string text;
    LineEnds ends;
    bool compression;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"CR LF", "abc", CrLf, true, "abc\r\n"},
      {"LF", "abc", Lf, true, "abc\n"},
      {"an empty line in LF", "", Lf, true, "\n"},
      {"compressed, LF", "abc     x  ", Lf, true, "abc\tx\n"},
      {"uncompressed, LF", "abc     x  ", Lf, false, "abc     x  \n"},
      {"every byte kept", std::string("\0\x01\r\xff", 4), CrLf, true, std::string("\0\x01\r\xff\r\n", 6)},
      {"255 characters", std::string(255, 'q'), Lf, true, std::string(255, 'q') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings.Compression = c.compression;
    AssignText(IoChannel, "OUT.TXT");
    RewriteFresh(IoChannel);
    WriteLine(IoChannel, c.text.data(), c.text.size(), LineRules{c.ends, c.compression});
    CloseText(IoChannel);
    ASSERT_EQ(IoResult(), 0);
    EXPECT_EQ(ReadBytes(dir_ / "out.txt"), c.bytes);
  }
}

TEST(LineReadsBackAlikeTest, CodesThatWouldSplitOrEndTheFileAreFound) {
  struct Case {
    std::string s;
    LineEnds ends;
    bool alike;
  };
  const Case cases[] = {
      {"plain", CrLf, true},           {std::string("a\0b", 3), Lf, true}, {"a\rb", Lf, true},
      {"ends in CR", CrLf, true},      {"ends in CR\r", CrLf, true},       {"ends in CR\r", Lf, false},
      {"an LF\ninside", CrLf, false},  {"an LF\ninside", Lf, false},       {"Ctrl-Z\x1a", CrLf, false},
  };
  for (const Case& c : cases) EXPECT_EQ(LineReadsBackAlike(c.s.data(), c.s.size(), c.ends), c.alike) << c.s;
}

// The bulk copy takes only lines that come out exactly as they went in (in
// the line ends of the text, whole) and leaves every other line, at the
// point where it stands, to the line reader.
TEST_F(TextIoTest, BulkCopyStopsAtEveryLineThatNeedsTheLineByLinePath) {
  struct Case {
    const char* what;
    LineEnds ends;
    bool compression;
    std::string next;  // the bytes of the line after two plain ones
    bool stops;        // the bulk copy leaves this line to the line reader
    std::string read;  // the line as the reader gives it
  };
  const std::string plain = "one blank between words";
  const std::vector<Case> cases = {
      {"a plain line", CrLf, true, "x y\r\n", false, "x y"},
      {"a plain LF line", Lf, true, "x y\n", false, "x y"},
      {"an LF line in a CR LF text", CrLf, true, "x y\n", true, "x y"},
      {"a CR LF line in an LF text", Lf, true, "x y\r\n", true, "x y"},
      {"a tab passes as it is", CrLf, true, "a\tb\r\n", false, "a\tb"},
      {"blanks pass as they are", CrLf, true, "a  b  \r\n", false, "a  b  "},
      {"a CR without LF is a character", CrLf, true, "a\rb\r\n", false, "a\rb"},
      {"255 characters", CrLf, true, std::string(255, 'w') + "\r\n", false, std::string(255, 'w')},
      {"256 characters", CrLf, true, std::string(256, 'w') + "\r\n", true, std::string(255, 'w')},
      {"a Ctrl-Z ends the text", CrLf, true, "ab\x1a" "cd\r\n", true, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings.Compression = c.compression;
    const std::string end = c.ends == CrLf ? "\r\n" : "\n";
    std::vector<std::string> raw = {plain + end, plain + end, c.next};
    for (int i = 0; i < 20; ++i) raw.push_back(plain + end);
    std::string bytes;
    for (const std::string& r : raw) bytes += r;
    WriteFile("in.txt", bytes);
    AssignText(IoChannel, "IN.TXT");
    ResetText(IoChannel);
    AssignText(OverflowChannel, "OUT.TXT");
    RewriteFresh(OverflowChannel);
    TextReadTally tally;
    const int64_t n = CopyPlainLines(IoChannel, OverflowChannel, 100, c.ends, &tally);
    std::string rest;
    ReadLine(IoChannel, rest);  // the line where the copy stopped
    CloseText(IoChannel);
    CloseText(OverflowChannel);
    ASSERT_EQ(IoResult(), 0);
    EXPECT_EQ(c.ends == CrLf ? tally.crLf : tally.lf, n);
    if (c.stops) {
      // The lines before it may be left to the reader too when the buffered
      // input ends soon after them (a Ctrl-Z ends it).
      EXPECT_LE(n, 2);
      EXPECT_EQ(rest, n == 2 ? c.read : plain);
    } else {
      // Lines at the very end of the buffered input may be left to the reader.
      EXPECT_GT(n, 3);
      EXPECT_EQ(rest, n < static_cast<int64_t>(raw.size()) ? plain : "");
    }
    std::string copied;
    for (int64_t i = 0; i < n && i < static_cast<int64_t>(raw.size()); ++i) copied += raw[static_cast<size_t>(i)];
    EXPECT_EQ(ReadBytes(dir_ / "out.txt"), copied);
  }
  // The limit is kept.
  Settings.Compression = true;
  WriteFile("in.txt", std::string(40, 'a') + "\n" + std::string(40, 'b') + "\n" + std::string(40, 'c') + "\n" +
                          std::string(40, 'd') + "\n");
  AssignText(IoChannel, "IN.TXT");
  ResetText(IoChannel);
  AssignText(OverflowChannel, "OUT.TXT");
  RewriteFresh(OverflowChannel);
  EXPECT_EQ(CopyPlainLines(IoChannel, OverflowChannel, 2, Lf), 2);
  std::string rest;
  ReadLine(IoChannel, rest);
  EXPECT_EQ(rest, std::string(40, 'c'));
  CloseText(IoChannel);
  CloseText(OverflowChannel);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadBytes(dir_ / "out.txt"), std::string(40, 'a') + "\n" + std::string(40, 'b') + "\n");
}

}  // namespace
