// Replace-all through a text larger than memory. Without questions the lines
// after memory are replaced in one pass over the overflow file; the text,
// the saved bytes and the view must come out exactly as when the whole text
// is in memory and every match is replaced one after the other.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/testing/file_faults.h"
#include "config/settings.h"
#include "editor/core/commands.h"
#include "editor/core/view.h"
#include "editor/text/overflow.h"
#include "editor/text/paging.h"
#include "editor/files/save.h"
#include "editor/files/tests/files_fixture.h"

namespace {

// Painting polls the keyboard once per window row; the polls made once the
// key script is used up are the rows painted after the last answer.
int RowsPaintedWhenDry = 0;
void CountDryPolls(int timeoutMs) {
  if (timeoutMs == 0 && HeadlessKeysLeft() == 0) ++RowsPaintedWhenDry;
  HeadlessPresenter().waitInput(timeoutMs);
}

// The answers to the prompts and to "Replace(Y/N)?", each typed only once
// its prompt stands on the screen, as a person types them (a search that
// pages drops the keys typed ahead); and the cursor's row at each question.
std::vector<std::pair<std::string, std::string>> Prompts;  // prompt, answer (ended by Enter)
std::vector<KeyCode> TypedAhead;  // keys typed right after the last answer
std::vector<KeyCode> Answers;
size_t NextPrompt = 0, NextAnswer = 0;
std::vector<std::string> RowsAsked;
std::vector<KeyCode> BlockAnswers;  // to the question whether a marked block may leave memory
std::vector<std::string> AlertsSeen;  // the texts of the alerts, each closed by Esc
std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
bool Answer() {
  if (ScreenText(10, 31, 51) == "Press ESC to continue") {
    const std::string row = ScreenRow(8);  // the text between the box's sides
    const size_t left = row.find('\xBA'), right = row.rfind('\xBA');
    AlertsSeen.push_back(Trimmed(row.substr(left + 1, right - left - 1)));
    HeadlessKeys({Key::Esc});
    return true;
  }
  if (!BlockAnswers.empty() && ScreenText(20, 28, 45) == "to continue (Y/N):") {
    HeadlessKeys({BlockAnswers.front()});
    BlockAnswers.erase(BlockAnswers.begin());
    return true;
  }
  const std::string row = ScreenRow(24);
  if (NextPrompt < Prompts.size() && row.rfind(Prompts[NextPrompt].first, 0) == 0) {
    HeadlessType(Prompts[NextPrompt++].second);
    HeadlessKeys({Key::Enter});
    if (NextPrompt == Prompts.size())
      for (KeyCode k : TypedAhead) HeadlessKeys({k});
    return true;
  }
  if (NextAnswer < Answers.size() && row.rfind("Replace(Y/N)?", 0) == 0) {
    const std::string at = ScreenRow(WhereY());
    RowsAsked.push_back(at.substr(0, at.find_last_not_of(' ') + 1));
    HeadlessKeys({Answers[NextAnswer++]});
    return true;
  }
  return false;
}

// Where a replace-all left the text and the view.
struct Outcome {
  std::string saved;          // the bytes of the saved file
  int32_t cursorLine = 0;     // text lines, counted from the text's first
  int32_t topLine = 0;
  int cursorCol = 0, leftCol = 0, x = 0, y = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Outcome& c) {
  return o << "cursor on line " << c.cursorLine << " column " << c.cursorCol << ", top line " << c.topLine
           << ", left column " << c.leftCol << ", screen " << c.x << "," << c.y << ", " << c.saved.size()
           << " bytes saved";
}

class ReplaceWholeTextTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    UseOverflowStore();
    // Lines longer than the window, so that the view's columns move.
    Ed.MaxLineLen = 120;
    Ed.LineRecSize = 131;
  }
  void TearDown() override {
    HeadlessOnDry(nullptr);
    ClearFileFaults();
    Unload();
    FilesTest::TearDown();
  }
  void Unload() {
    FreeActiveText();
    DeleteOverflowFiles();
    ReleaseFiller();
  }

  // Loads bytes as big.txt, with room for `room` lines in memory (0: the
  // delivered heap, which holds the whole text).
  void Load(const std::string& bytes, int room) {
    WriteFile("big.txt", bytes);
    if (room > 0) {
      ASSERT_NO_FATAL_FAILURE(LeaveRoomFor(room));
    }
    // A line whose tabs cannot all be expanded is said at the load.
    AlertsSeen.clear();
    HeadlessOnDry(Answer);
    ASSERT_TRUE(LoadFromCommandLine("big.txt"));
    HeadlessOnDry(nullptr);
    // The text must not fit into the room given, and must fit into the heap.
    EXPECT_EQ(Ed.Active.NextFileLine > 0, room > 0);
  }

  void GoTo(int32_t n) {
    LineRec* l = PageToTextLine(n);
    ASSERT_NE(l, nullptr);
    PlaceCursor(Ed.Active, l, 1);
    PaintActiveWindow();
  }

  // F8 R through the main loop; the string, the options and the
  // replacement are typed at their prompts, the answers at the questions.
  void Replace(const std::string& text, const std::string& options, const std::string& by,
               const std::vector<KeyCode>& answers = {}) {
    CaptureMessages();
    RowsAtDelay.clear();
    Prompts = {{"Find: ", text}, {"Option (C,A,P,G): ", options}, {"Replace With: ", by}};
    Answers = answers;
    NextPrompt = NextAnswer = 0;
    RowsAsked.clear();
    AlertsSeen.clear();
    HeadlessOnDry(Answer);
    HeadlessKeys({Key::F8, 'R'});
    RowsPaintedWhenDry = 0;
    while (HeadlessKeysLeft() > 0) MainLoopStep();
    HeadlessOnDry(nullptr);
    EXPECT_EQ(NextPrompt, Prompts.size());
    EXPECT_EQ(NextAnswer, Answers.size());
  }

  Outcome Seen() {
    const FileState& f = Ed.Active;
    Outcome o;
    o.cursorLine = f.LinesBefore + f.CurLine->number;
    o.topLine = f.LinesBefore + f.TopLine->number;
    o.cursorCol = CurrentColumn();
    o.leftCol = f.LeftCol;
    o.x = WhereX();
    o.y = WhereY();
    HeadlessKeys({Key::Enter});
    EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
    o.saved = Bytes("big.txt");
    return o;
  }

  std::string Bytes(const std::string& hostName) {
    std::ifstream in(dir_ / hostName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  bool Said(const std::string& text) const {
    for (const std::string& r : RowsAtDelay)
      if (r.rfind(text, 0) == 0) return true;
    return false;
  }
};

// 900 lines of many kinds: several matches in a line, tabs, any case, long
// indented lines that a longer replacement splits, matches far to the
// right; most of them after the first 200 lines.
std::vector<std::string> Mixed() {
  std::vector<std::string> v;
  for (int i = 1; i <= 900; ++i) {
    std::string l = "line " + std::to_string(i);
    if (i % 7 == 0) l = "a fox, a Fox and a FOX " + std::to_string(i);
    if (i % 11 == 0) l = "\tx\tfox\ty " + std::to_string(i);
    if (i % 13 == 0) l = "      " + std::string(100, '.') + "fox fox fox" + std::to_string(i);
    if (i % 17 == 0) l = std::string(90, '-') + "fox" + std::string(10, '-') + "fox";
    // Its split carries the second fox onto the new line, right after the
    // indentation, which is not searched: " fox" is not found there.
    if (i % 19 == 0) l = "      " + std::string(104, '.') + " foxabcfox";
    if (i == 199 || i == 200 || i == 201) l = "    fox fox " + std::string(100, 'w') + " fox";
    // A match far to the right, then one near the left whose line splits.
    if (i == 898) l = std::string(100, '-') + "fox-----";
    // A match that ends one column past the window's last, after another
    // in memory.
    if (i == 897) l = std::string(77, '=') + "edge==";
    if (i == 10) l = "an edge in memory";
    if (i == 900) l = "  fox" + std::string(113, '.');
    v.push_back(l);
  }
  return v;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string Lf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST_F(ReplaceWholeTextTest, ReplaceAllBeyondMemoryComesOutAsWithTheWholeTextInMemory) {
  const struct {
    const char* what;
    std::string text, options, by;
    int32_t from;  // the cursor's text line at the start
    bool lf;       // the file's lines end in LF alone
    bool once;     // no line in memory is split: memory never runs full, and
                   // the text is written once
  } cases[] = {
      {"longer: long lines split, their indentation not searched", "fox", "A", "wolves", 1, false, false},
      {"the same length, G from the middle of the text", "fox", "AG", "cat", 500, false, true},
      {"shorter, case observed, LF line ends", "fox", "AC", "x", 1, true, true},
      {"the wildcard over tabs", "x      ?fox", "A", "[tab]", 1, false, true},
      {"a match inside the inserted text is not searched", "fox", "A", "foxfox", 150, false, false},
      {"a split's indentation is not searched", " fox", "A", " wolves", 1, false, false},
      {"shorter, the match ends just past the window", "edge", "A", "e", 1, false, true},
      {"only blanks and the wildcard: every line is looked at", " ? ", "A", "_._", 1, false, true},
  };
  capture.waitInput = CountDryPolls;
  const std::vector<std::string> text = Mixed();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.lf ? Lf(text) : Crlf(text);
    // The whole text in memory: one replacement after the other.
    ASSERT_NO_FATAL_FAILURE(Load(bytes, 0));
    ASSERT_NO_FATAL_FAILURE(GoTo(c.from));
    Replace(c.text, c.options, c.by);
    const Outcome inMemory = Seen();
    Unload();
    ASSERT_NE(inMemory.saved, bytes) << "the case must replace something";

    // 200 lines in memory: the lines after memory in one pass, which writes
    // the text once: a second write of it would meet the failing disk.
    ASSERT_NO_FATAL_FAILURE(Load(bytes, 200));
    ASSERT_NO_FATAL_FAILURE(GoTo(c.from));
    if (c.once) InjectFileFault(FileFault::Write, bytes.size() * 3 / 2);
    Replace(c.text, c.options, c.by);
    ClearFileFaults();
    EXPECT_FALSE(Said("Caution")) << "the text was written more than once";
    EXPECT_FALSE(Ed.Active.Modified);
    EXPECT_TRUE(Ed.Active.OverflowChanged);
    // The window is painted at the end only (and once more by the main loop).
    EXPECT_LE(RowsPaintedWhenDry, 2 * (Ed.Active.Win.Bottom - Ed.Active.Win.Top + 1));
    EXPECT_GT(Ed.Active.LinesBefore, 0) << "the view went to the last replacement, after memory";
    EXPECT_EQ(Seen(), inMemory);
    Unload();
  }
}

TEST_F(ReplaceWholeTextTest, RandomTextsComeOutAsWithTheWholeTextInMemory) {
  // Short words of a few letters, blanks and tabs, so that matches are many,
  // lines often grow too long, and a window 40 columns wide moves its columns.
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::string letters = "abAB \t";
    // Words of the text may hold tabs; the typed strings do not.
    auto word = [&](size_t most, size_t kinds = 6) {
      std::string w;
      for (size_t n = 1 + rng() % most; w.size() < n;) w += letters[rng() % (w.empty() ? 4 : kinds)];
      return w;
    };
    std::vector<std::string> text;
    for (int i = 1; i <= 700; ++i) {
      std::string l = rng() % 3 ? "" : std::string(rng() % 12, ' ');
      for (size_t n = rng() % 120; l.size() < n;) l += word(9);
      text.push_back(l.substr(0, 110));
    }
    std::string search = word(3, 5);
    if (rng() % 3 == 0) search[rng() % search.size()] = '?';
    const std::string by = word(6, 5), options = rng() % 2 ? "A" : "AC";
    const int width = rng() % 2 ? 80 : 40;
    const int32_t from = 1 + static_cast<int32_t>(rng() % 150);
    const std::string bytes = Crlf(text);
    Outcome seen[2];
    for (int run = 0; run < 2; ++run) {
      ASSERT_NO_FATAL_FAILURE(Load(bytes, run == 0 ? 0 : 200));
      Ed.Active.Win.Right = Ed.Active.Win.Left + width;
      ASSERT_NO_FATAL_FAILURE(GoTo(from));
      Replace(search, options, by);
      seen[run] = Seen();
      Unload();
    }
    EXPECT_NE(seen[0].saved, bytes) << "each text has something to replace";
    EXPECT_EQ(seen[1], seen[0]) << "\"" << search << "\" by \"" << by << "\" " << options << " from " << from;
  }
}

TEST_F(ReplaceWholeTextTest, WithQuestionsEachMatchIsShownAndAnsweredPageByPage) {
  // A match every 50th line: y, N, y, N, ... and Esc at the 15th stops it.
  std::vector<std::string> text = Numbered(900);
  std::vector<std::string> expected = text;
  std::vector<KeyCode> answers;
  for (int i = 50; i <= 750; i += 50) {
    text[static_cast<size_t>(i - 1)] = expected[static_cast<size_t>(i - 1)] = "the fox of " + std::to_string(i);
    const bool yes = answers.size() % 2 == 0;
    answers.push_back(i == 750 ? Key::Esc : yes ? 'y' : 'N');
    if (yes && i < 750) expected[static_cast<size_t>(i - 1)] = "the hound of " + std::to_string(i);
  }
  text[799] = expected[799] = "a fox after the Esc";
  ASSERT_NO_FATAL_FAILURE(Load(Crlf(text), 200));
  Replace("fox", "AP", "hound", answers);
  ASSERT_EQ(RowsAsked.size(), answers.size());
  // Each question stood beside its match, painted on the window's second row.
  for (size_t k = 0; k < RowsAsked.size(); ++k)
    EXPECT_EQ(RowsAsked[k], "the fox of " + std::to_string(50 * (k + 1))) << k;
  EXPECT_EQ(Ed.Active.LinesBefore + Ed.Active.CurLine->number, 750);
  EXPECT_EQ(Seen().saved, Crlf(expected));
}

TEST_F(ReplaceWholeTextTest, ExactBytesAcrossPagesWithSplitsAtTheEdgeOfAFullMemory) {
  // Every line at the edge of memory is split by its replacement: memory
  // runs full there and lines make room as the splits go on.
  std::vector<std::string> text = Numbered(900), expected;
  for (int i = 150; i <= 260; ++i) text[static_cast<size_t>(i - 1)] = "  " + std::string(110, 'x') + " cat " + std::to_string(i);
  for (const std::string& l : text) {
    const size_t at = l.find(" cat ");
    if (at == std::string::npos) {
      expected.push_back(l);
      continue;
    }
    const std::string t = l.substr(0, at) + " a big tomcat " + l.substr(at + 5);
    expected.push_back(t.substr(0, 120));
    expected.push_back("  " + t.substr(120));
  }
  ASSERT_NO_FATAL_FAILURE(Load(Crlf(text), 200));
  Replace(" cat ", "AG", " a big tomcat ");
  EXPECT_FALSE(Said("Memory Full"));
  // The cursor ends on the last inserted text, which the split carried onto
  // the new line: "  omcat 260", its blank after "omcat".
  EXPECT_EQ(LineText(Ed.Active.CurLine), expected[370]);
  EXPECT_EQ(CurrentColumn(), 8);
  EXPECT_EQ(Seen().saved, Crlf(expected));
}

// 8000 lines of 30 characters, "the fox of n" in every 100th: the overflow
// file is larger than one buffer of the bulk reads.
std::vector<std::string> Foxes(int n = 8000) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) {
    std::string l = (i % 100 == 0 ? "the fox of " : "line ") + std::to_string(i) + " ";
    l.resize(30, '.');
    v.push_back(l);
  }
  return v;
}

// The text with every fox in lines 1..upTo replaced by a wolf.
std::vector<std::string> Wolves(std::vector<std::string> v, int32_t upTo) {
  for (int32_t i = 0; i < upTo && i < static_cast<int32_t>(v.size()); ++i) {
    const size_t at = v[static_cast<size_t>(i)].find("fox");
    if (at != std::string::npos) v[static_cast<size_t>(i)].replace(at, 3, "wolf");
  }
  return v;
}

TEST_F(ReplaceWholeTextTest, AFaultOrAKeyDuringThePassLeavesTheLinesAfterMemoryAsTheyWere) {
  const struct {
    const char* what;
    bool fault;
    FileFault kind;
    bool key;
    std::string alert, message;  // what the user is told
  } cases[] = {
      {"the overflow file cannot be read", true, FileFault::Read, false,
       "Caution: *** Error writing to Disk(5-100) ***", ""},
      {"the disk is full", true, FileFault::DiskFull, false,
       "Caution: *** Error writing to Disk(6-101) *** -- disk full", ""},
      {"a key pressed", false, FileFault::Read, true, "", "Search stopped at line "},
  };
  const std::vector<std::string> text = Foxes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load(Crlf(text), 200));
    const int32_t edge = Ed.Active.LinesBefore + Ed.Active.LastLine->number;
    const std::string overflow = Ed.Active.OverflowName;
    // The first look beyond memory reads one buffer; the pass reads the file again.
    if (c.fault) InjectFileFault(c.kind, 100000);
    TypedAhead = c.key ? std::vector<KeyCode>{'q'} : std::vector<KeyCode>{};
    Replace("fox", "A", "wolf");
    TypedAhead.clear();
    ClearFileFaults();
    EXPECT_EQ(AlertsSeen, c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert});
    if (!c.message.empty()) {
      EXPECT_TRUE(Said(c.message + std::to_string(edge) + "!"));
    }
    EXPECT_FALSE(Said("Text Not Replaced"));
    // The old overflow file stays the text's; the replacements in memory stay.
    EXPECT_EQ(Ed.Active.OverflowName, overflow);
    EXPECT_EQ(Bytes(HostPath(overflow).substr(dir_.string().size() + 1)), Crlf(text));
    EXPECT_TRUE(Ed.Active.Modified);
    EXPECT_EQ(Ed.Active.LinesBefore + Ed.Active.CurLine->number, edge / 100 * 100);
    EXPECT_EQ(Seen().saved, Crlf(Wolves(text, edge)));
    Unload();
  }
}

TEST_F(ReplaceWholeTextTest, MatchesAroundTheEndOfABufferOfThePass) {
  // Lines of 28 characters and CR LF: byte 65536 of the overflow file, where
  // one buffer of the pass ends, falls in the middle of line 2185's match.
  std::vector<std::string> text;
  for (int i = 1; i <= 5000; ++i) {
    std::string l = "line " + std::to_string(i) + " ";
    l.resize(28, '.');
    text.push_back(l);
  }
  ASSERT_EQ((65536 - 2184 * 30), 16);
  std::vector<std::string> expected = text;
  for (int i : {2184, 2185, 2186}) {
    text[static_cast<size_t>(i - 1)] = "line " + std::to_string(i) + " ..NEEDLE.........";
    expected[static_cast<size_t>(i - 1)] = "line " + std::to_string(i) + " ..PIN.........";
  }
  ASSERT_NO_FATAL_FAILURE(Load(Crlf(text), 200));
  Replace("needle", "A", "PIN");
  EXPECT_EQ(Ed.Active.LinesBefore + Ed.Active.CurLine->number, 2186);
  EXPECT_EQ(Seen().saved, Crlf(expected));
}

TEST_F(ReplaceWholeTextTest, ASplitThatFindsMemoryFullEndsTheReplaceAllThere) {
  // 120 lines in memory: with the window at the top nothing can be dropped
  // to make room for the line that the split of line 50 needs.
  std::vector<std::string> text = Foxes(2000);
  text[2] = "the fox of 3";
  text[49] = "  fox" + std::string(113, '.');
  ASSERT_NO_FATAL_FAILURE(Load(Crlf(text), 120));
  Replace("fox", "A", "wolves");
  EXPECT_EQ(AlertsSeen, std::vector<std::string>{"Memory Full-Function Terminated!"});
  std::vector<std::string> expected = text;
  expected[2] = "the wolves of 3";
  EXPECT_EQ(LineText(Ed.Active.CurLine), text[49]) << "the line is left as it was";
  EXPECT_EQ(Seen().saved, Crlf(expected));
}

TEST_F(ReplaceWholeTextTest, AMarkedBlockIsGivenUpOnlyWhenTheUserAgrees) {
  const std::vector<std::string> text = Foxes(2000);
  for (KeyCode answer : {'n', 'Y'}) {
    SCOPED_TRACE(static_cast<char>(answer));
    ASSERT_NO_FATAL_FAILURE(Load(Crlf(text), 200));
    const int32_t edge = Ed.Active.LinesBefore + Ed.Active.LastLine->number;
    Mark(2, 1, 3, 4);
    BlockAnswers = {answer};
    Replace("fox", "A", "wolf");
    EXPECT_TRUE(BlockAnswers.empty()) << "the question was asked";
    EXPECT_EQ(Ed.Active.BlockMarked, answer == 'n');
    EXPECT_EQ(Seen().saved, Crlf(Wolves(text, answer == 'n' ? edge : 2000)));
    Unload();
  }
}

}  // namespace
