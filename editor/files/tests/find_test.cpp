// Find (F7) and replace (F8) driven through the main loop by key scripts:
// the cursor, the view, the text and the messages of row 24 out.
#include "editor/files/find.h"

#include <string>
#include <vector>

#include "common/heap.h"
#include "common/video.h"
#include "editor/core/commands.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/text/overflow.h"
#include "editor/files/tests/files_fixture.h"
#include "editor/text/text_io.h"

namespace {

class FindTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    CaptureMessages();
  }
  void TearDown() override {
    for (void* b : taken) HeapRelease(b, static_cast<uint32_t>(Ed.LineRecSize));
    EditorTest::TearDown();
  }

  // Runs the main loop until the script is used up.
  void RunScript() {
    while (HeadlessKeysLeft() > 0) MainLoopStep();
  }
  // One search or replace as the user types it: the menu key, the option
  // key and, for a new search, the string and the options (each ended by
  // Enter; "\x1b" is typed as Esc).
  void Type(const std::string& text) {
    if (text == "\x1b")
      HeadlessKeys({Key::Esc});
    else {
      HeadlessType(text);
      HeadlessKeys({Key::Enter});
    }
  }
  void Find(const std::string& text, const std::string& options) {
    HeadlessKeys({Key::F7, 'F'});
    Type(text);
    Type(options);
    RunScript();
  }
  void Repeat(KeyCode menu, KeyCode key) {
    HeadlessKeys({menu, key});
    RunScript();
  }
  void Replace(const std::string& text, const std::string& options, const std::string& by) {
    HeadlessKeys({Key::F8, 'R'});
    Type(text);
    Type(options);
    Type(by);
    RunScript();
  }

  // The cursor on text column col of line n, the window from line 1 with
  // the view's first column leftCol.
  void Cursor(int n, int col, int leftCol = 1) {
    FileState& f = Ed.Active;
    f.TopLine = LineNo(1);
    f.CurLine = LineNo(n);
    f.LeftCol = leftCol;
    f.RightCol = leftCol + Ed.Active.Win.Right - Ed.Active.Win.Left;
    GotoXY(Ed.Active.Win.Left + col - leftCol + 1, Ed.Active.Win.Top + n - 1);
  }
  // The messages that stood on row 24 while the editor paused, cut to n characters.
  std::vector<std::string> Messages(size_t n = 28) {
    std::vector<std::string> out;
    for (const std::string& r : RowsAtDelay) out.push_back(r.substr(0, n));
    return out;
  }

  std::vector<void*> taken;  // heap blocks a test holds to fill memory
};

// Where a search leaves the editor.
struct Spot {
  int line, col;  // CurLine's number and the text column under the cursor
  int row;        // cursor's screen row
  int top;        // TopLine's number
  int leftCol;
};

void ExpectAt(const Spot& s, const std::string& what) {
  EXPECT_EQ(Ed.Active.CurLine->number, s.line) << what;
  EXPECT_EQ(CurrentColumn(), s.col) << what;
  EXPECT_EQ(WhereY(), s.row) << what;
  EXPECT_EQ(Ed.Active.TopLine->number, s.top) << what;
  EXPECT_EQ(Ed.Active.LeftCol, s.leftCol) << what;
  EXPECT_EQ(Ed.Active.RightCol, s.leftCol + 80) << what;
}

TEST_F(FindTest, NewSearchesPlaceTheCursorOnTheMatchsLastCharacter) {
  const std::string wide = std::string(94, '.') + "abc" + std::string(10, '.');  // abc at 95..97
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int line, col, leftCol;  // the cursor before
    std::string text, options;
    bool found;
    Spot at;  // when found
  } cases[] = {
      {"without C any case matches", {"xx ABC abc"}, 1, 1, 1, "abc", "", true, {1, 6, 1, 1, 1}},
      {"typed in any case", {"xx Abc abc"}, 1, 1, 1, "aBC", "", true, {1, 6, 1, 1, 1}},
      {"with C only the same case", {"xx ABC Abc abc"}, 1, 1, 1, "abc", "c", true, {1, 14, 1, 1, 1}},
      {"a match under the cursor is passed over", {"abc abc"}, 1, 1, 1, "abc", "", true, {1, 7, 1, 1, 1}},
      {"a match starting after the cursor", {"abc abc"}, 1, 4, 1, "abc", "", true, {1, 7, 1, 1, 1}},
      {"next line from column 1, on the window's second row",
       {"abc", "zz", "abc"},
       1,
       1,
       1,
       "abc",
       "",
       true,
       {3, 3, 2, 2, 1}},
      {"wildcard matches any one character", {"", "aXc"}, 1, 1, 1, "a?c", "", true, {2, 3, 2, 1, 1}},
      {"wildcard in a line of the match only", {"", "abc"}, 1, 1, 1, "a?c", "", true, {2, 3, 2, 1, 1}},
      {"wildcard matches itself", {"", "xa?c"}, 1, 1, 1, "a?c", "c", true, {2, 4, 2, 1, 1}},
      {"a string of wildcards needs a line as long", {"", "ab", "abcd"}, 1, 1, 1, "???", "", true, {3, 3, 2, 2, 1}},
      {"a whole line", {"", "hello"}, 1, 1, 1, "hello", "", true, {2, 5, 2, 1, 1}},
      {"one character", {"abc"}, 1, 1, 1, "c", "", true, {1, 3, 1, 1, 1}},
      {"15 characters, the 16th typed is dropped",
       {"", "0123456789abcdefg"},
       1,
       1,
       1,
       "0123456789abcdeX",
       "",
       true,
       {2, 15, 2, 1, 1}},
      {"Esc is the string of code 27",
       {"",
        "a\x1b"
        "b"},
       1,
       1,
       1,
       "\x1b",
       "\x1b",
       true,
       {2, 2, 2, 1, 1}},
      {"option G starts at the first line", {"abc", "abc", "abc"}, 3, 3, 1, "abc", "g", true, {1, 3, 1, 1, 1}},
      {"the match's line at the top when it is TopLine", {"x", "abc"}, 2, 3, 1, "abc", "G", true, {2, 3, 2, 1, 1}},
      {"a match right of the view moves it", {"", wide}, 1, 1, 1, "abc", "", true, {2, 97, 2, 1, 18}},
      {"a match left of the view moves it",
       {"", "..abc" + std::string(100, '.')},
       1,
       60,
       50,
       "abc",
       "",
       true,
       {2, 5, 2, 1, 3}},
      {"a match inside the view keeps it", {"", wide}, 1, 60, 40, "abc", "", true, {2, 97, 2, 1, 40}},
      {"not found", {"abc", "abd"}, 2, 1, 1, "abx", "", false, {}},
      {"longer than every line", {"abc", "abcd"}, 1, 1, 1, "abcdefghijklmno", "", false, {}},
      {"a match only before the cursor", {"abc x"}, 1, 2, 1, "abc", "", false, {}},
      {"with C no other case", {"ABC"}, 1, 1, 1, "xbc", "C", false, {}},
  };
  for (const Case& c : cases) {
    MakeText(c.lines);
    Cursor(c.line, c.col, c.leftCol);
    RowsAtDelay.clear();
    Find(c.text, c.options);
    if (c.found) {
      ExpectAt(c.at, c.what);
      EXPECT_TRUE(Messages().empty()) << c.what;
      // The window shows the text from the new TopLine.
      std::string top = LineText(Ed.Active.TopLine) + std::string(static_cast<size_t>(c.at.leftCol + 5), ' ');
      EXPECT_EQ(ScreenText(1, 1, 5), top.substr(static_cast<size_t>(c.at.leftCol - 1), 5)) << c.what;
    } else {
      ExpectAt({c.line, c.col, c.line, 1, c.leftCol}, c.what);
      EXPECT_EQ(Messages(), std::vector<std::string>{"Text Not Found!             "}) << c.what;
    }
    EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT") << c.what;  // the standing text comes back
    EXPECT_FALSE(Ed.Active.Modified) << c.what;
    FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
    Ed.Active.TopLine = nullptr;
  }
}

TEST_F(FindTest, BackwardFindsTheNearestMatchEndingBeforeTheCursor) {
  const std::string wide = std::string(94, '.') + "abc";  // abc at 95..97
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int line, col, leftCol;
    bool found;
    Spot at;
  } cases[] = {
      {"a match ending just before the cursor", {"xabc"}, 1, 5, 1, true, {1, 4, 1, 1, 1}},
      {"the nearest of two", {"abc abc"}, 1, 8, 1, true, {1, 7, 1, 1, 1}},
      {"the cursor on a match's last character passes it", {"abc abc"}, 1, 7, 1, true, {1, 3, 1, 1, 1}},
      {"earlier lines from their end", {"abc abc", "abc x"}, 2, 3, 1, true, {1, 7, 1, 1, 1}},
      {"a cursor far past the line's end", {"abc"}, 1, 100, 60, true, {1, 3, 1, 1, 1}},
      {"a match right of the view", {wide, ""}, 2, 1, 1, true, {1, 97, 1, 1, 19}},
      {"only a match under the cursor", {"abc"}, 1, 3, 1, false, {}},
      {"only matches after the cursor", {"x", "y abc"}, 2, 1, 1, false, {}},
  };
  for (const Case& c : cases) {
    MakeText(c.lines);
    Cursor(c.line, c.col, c.leftCol);
    Ed.SearchText = "ABC";
    RowsAtDelay.clear();
    Repeat(Key::F7, 'p');
    if (c.found) {
      ExpectAt(c.at, c.what);
      EXPECT_TRUE(Messages().empty()) << c.what;
    } else {
      ExpectAt({c.line, c.col, c.line, 1, c.leftCol}, c.what);
      EXPECT_EQ(Messages(), std::vector<std::string>{"Text Not Found!             "}) << c.what;
    }
    EXPECT_FALSE(Ed.SearchForward);
    FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
    Ed.Active.TopLine = nullptr;
  }
}

TEST_F(FindTest, RepeatsGoOnFromTheLastMatchAndGActsOnce) {
  MakeText({"abc abc", "zz abc", "abc"});
  Cursor(3, 2);
  Find("abc", "g");
  ExpectAt({1, 3, 1, 1, 1}, "G: the first match in memory");
  EXPECT_EQ(Ed.SearchOptions, "");
  Repeat(Key::F7, 'n');
  ExpectAt({1, 7, 1, 1, 1}, "N after G");
  Repeat(Key::F7, 'N');
  ExpectAt({2, 6, 2, 1, 1}, "N on the next line");
  Repeat(Key::F7, 'N');
  ExpectAt({3, 3, 2, 2, 1}, "N on the last line");
  RowsAtDelay.clear();
  Repeat(Key::F7, 'N');
  ExpectAt({3, 3, 2, 2, 1}, "nothing after the last match: the cursor stays");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Text Not Found!             "});
  Repeat(Key::F7, 'P');
  ExpectAt({2, 6, 1, 2, 1}, "P back to the previous match, TopLine kept");
}

TEST_F(FindTest, TheStringAndOptionsAreProposedAgain) {
  MakeText({"AbC abc ABC AbC"});
  Find("AbC", "c");
  EXPECT_EQ(Ed.LastSearch, "AbC");
  EXPECT_EQ(Ed.SearchText, "AbC");  // option C keeps the case
  Cursor(1, 1);
  // Enter at both prompts takes the proposed values: the same search again.
  HeadlessKeys({Key::F7, 'F', Key::Enter, Key::Enter});
  RunScript();
  EXPECT_EQ(Ed.SearchOptions, "C");
  ExpectAt({1, 15, 1, 1, 1}, "option C kept: abc and ABC are passed over");
  // Without C the search string is turned to upper case, the typed text kept.
  Cursor(1, 1);
  HeadlessKeys({Key::F7, 'F', Key::Enter, 'a', Key::Enter});
  RunScript();
  EXPECT_EQ(Ed.SearchText, "ABC");
  EXPECT_EQ(Ed.LastSearch, "AbC");
  EXPECT_EQ(Ed.SearchOptions, "A");
}

TEST_F(FindTest, FoundAndSearchingStayOnTheMessageRow) {
  MakeText({"", "abc"});
  HeadlessKeys({'a', 'b', 'c', Key::Enter, Key::Enter});
  Ed.SearchForward = true;
  ASSERT_TRUE(FindText(Search::New));
  EXPECT_EQ(ScreenRow(24).substr(0, 28), std::string("Found!") + std::string(22, ' '));
  // With option A a match is not announced.
  Cursor(1, 1);
  HeadlessKeys({Key::Enter, 'a', Key::Enter});
  ASSERT_TRUE(FindText(Search::New));
  EXPECT_EQ(ScreenRow(24).substr(0, 28), "Searching...                ");
}

TEST_F(FindTest, RefusedSearches) {
  struct Case {
    const char* what;
    int width;  // of a vertically split window, 0 for the full screen
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {"empty string", 0, "", {"No string specified!        ", "Text Not Found!             "}},
      {"15 characters in 14 columns",
       14,
       "abcdefghijklmno",
       {"Window too narrow!          ", "Text Not Found!             "}},
      {"14 characters in 14 columns",
       14,
       "abcdefghijklmn",
       {"Window too narrow!          ", "Text Not Found!             "}},
      {"13 characters in 14 columns are searched", 14, "abcdefghijklm", {}},
  };
  for (const Case& c : cases) {
    MakeText({"", "abcdefghijklmno"});
    if (c.width) {
      Ed.ScreenMode = Mode::Vertical;
      Ed.Active.Win = WindowGeom{1, 23, 0, c.width};
    }
    Cursor(1, 1);
    RowsAtDelay.clear();
    const int beeps = HeadlessBeeps();
    Find(c.text, "");
    EXPECT_EQ(Messages(), c.messages) << c.what;
    EXPECT_EQ(HeadlessBeeps() - beeps, static_cast<int>(c.messages.size())) << c.what;
    EXPECT_EQ(Ed.Active.CurLine->number, c.messages.empty() ? 2 : 1) << c.what;
    Ed.ScreenMode = Mode::Full;
    Ed.Active.Win = WindowGeom{};
    FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
    Ed.Active.TopLine = nullptr;
  }
}

// ---------------------------------------------------------------- replace

TEST_F(FindTest, ReplaceAllAndOneByOne) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int line, col;
    std::string text, options, by;
    std::vector<KeyCode> answers;  // to "Replace(Y/N)?"
    std::vector<std::string> result;
    int curLine, curCol;  // where the cursor ends
  } cases[] = {
      {"one match, the cursor on the replacement's end",
       {"one two one"},
       1,
       1,
       "one",
       "",
       "1",
       {},
       {"one two 1"},
       1,
       9},
      {"a longer replacement", {"ab cd ab"}, 1, 1, "ab", "", "wxyz", {}, {"ab cd wxyz"}, 1, 10},
      {"x by xx replaces each x once", {"x ax", "xx"}, 1, 1, "x", "ag", "xx", {}, {"xx axx", "xxxx"}, 2, 4},
      {"all, case ignored", {"Cat cat", "CAT"}, 1, 1, "cat", "AG", "dog", {}, {"dog dog", "dog"}, 2, 3},
      {"all from the cursor on", {"a a", "a"}, 1, 1, "a", "a", "bb", {}, {"a bb", "bb"}, 2, 2},
      {"all with the wildcard", {"a1c a2c", "abc"}, 1, 1, "a?c", "ga", "-", {}, {"- -", "-"}, 2, 1},
      {"a replacement of 15 characters",
       {"", "ab"},
       1,
       1,
       "b",
       "",
       "0123456789ABCDE",
       {},
       {"", "a0123456789ABCDE"},
       2,
       16},
      {"Esc is the replacement of code 27", {"", "ab"}, 1, 1, "b", "", "\x1b", {}, {"", "a\x1b"}, 2, 2},
      {"P: Y replaces", {"", "ab"}, 1, 1, "b", "P", "c", {'y'}, {"", "ac"}, 2, 2},
      {"P: N leaves it", {"", "ab"}, 1, 1, "b", "P", "c", {'n'}, {"", "ab"}, 2, 2},
      {"AP: N skips and goes on", {"a a a"}, 1, 1, "a", "APG", "b", {'Y', 'N', 'y'}, {"b a b"}, 1, 5},
      {"AP: Esc stops", {"a a a"}, 1, 1, "a", "APG", "b", {'Y', Key::Esc}, {"b a a"}, 1, 3},
      {"AP: any other key stops", {"a a a"}, 1, 1, "a", "APG", "b", {'n', 'q'}, {"a a a"}, 1, 3},
  };
  for (const Case& c : cases) {
    MakeText(c.lines);
    Ed.Active.Modified = false;
    Cursor(c.line, c.col);
    RowsAtDelay.clear();
    HeadlessKeys({Key::F8, 'R'});
    Type(c.text);
    Type(c.options);
    Type(c.by);
    for (KeyCode k : c.answers) HeadlessKeys({k});
    RunScript();
    EXPECT_EQ(Texts(), c.result) << c.what;
    EXPECT_EQ(Ed.Active.CurLine->number, c.curLine) << c.what;
    EXPECT_EQ(CurrentColumn(), c.curCol) << c.what;
    EXPECT_EQ(Ed.Active.Modified, Texts() != c.lines) << c.what;
    EXPECT_TRUE(Messages().empty()) << c.what;
    // The window shows the new text.
    EXPECT_EQ(ScreenText(Ed.Active.Win.Top + Ed.Active.CurLine->number - Ed.Active.TopLine->number, 1,
                         static_cast<int>(Ed.Active.CurLine->len)),
              LineText(Ed.Active.CurLine))
        << c.what;
    FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
    Ed.Active.TopLine = nullptr;
  }
}

TEST_F(FindTest, ReplaceRepeatsForwardAndBackwardWithTheLastReplacement) {
  MakeText({"ab ab ab ab ab"});
  Replace("ab", "", "X");
  EXPECT_EQ(Texts(), std::vector<std::string>{"ab X ab ab ab"});
  EXPECT_EQ(CurrentColumn(), 4);
  Repeat(Key::F8, 'P');  // ends before column 4: the ab at 1
  EXPECT_EQ(Texts(), std::vector<std::string>{"X X ab ab ab"});
  EXPECT_EQ(CurrentColumn(), 1);
  Repeat(Key::F8, 'n');
  EXPECT_EQ(Texts(), std::vector<std::string>{"X X X ab ab"});
  EXPECT_EQ(CurrentColumn(), 5);
  // A find in between keeps the replacement, and a repeat never replaces
  // all, even with option A standing.
  Find("AB", "a");
  EXPECT_EQ(CurrentColumn(), 8);
  Cursor(1, 1);
  Repeat(Key::F8, 'N');
  EXPECT_EQ(Texts(), std::vector<std::string>{"X X X X ab"});
  EXPECT_EQ(CurrentColumn(), 7);
  Repeat(Key::F8, 'N');
  EXPECT_EQ(Texts(), std::vector<std::string>{"X X X X X"});
  RowsAtDelay.clear();
  Repeat(Key::F8, 'N');
  EXPECT_EQ(Messages(), std::vector<std::string>{"Text Not Replaced           "});
  EXPECT_EQ(CurrentColumn(), 9);
}

TEST_F(FindTest, AnEmptyReplacementReplacesNothing) {
  MakeText({"a a a"});
  const int beeps = HeadlessBeeps();
  Replace("a", "AG", "");
  EXPECT_EQ(Texts(), std::vector<std::string>{"a a a"});
  EXPECT_FALSE(Ed.Active.Modified);
  // Said once, not for every match; something was found, so no "not replaced".
  EXPECT_EQ(Messages(), std::vector<std::string>{"No string specified!        "});
  EXPECT_EQ(HeadlessBeeps() - beeps, 1);
}

TEST_F(FindTest, ALineTooLongIsSplitWithItsIndentation) {
  const std::string dots(110, 'k');
  struct Case {
    const char* what;
    std::string line, text, by;
    std::vector<std::string> result;
    int curLine, curCol;
  } cases[] = {
      {"the excess after the replacement's end",
       "    " + dots + " end",
       "end",
       "finish-the-line",
       {"    " + dots + " finis", "    h-the-line"},
       2,
       14},
      {"the replacement's end stays on the line",
       "  " + dots + "ab" + std::string(6, 'z'),
       "ab",
       "0123",
       {"  " + dots + "0123" + std::string(4, 'z'), "  zz"},
       1,
       116},
      {"an indentation that would push the excess too far gives way",
       std::string(118, ' ') + "ab",
       "ab",
       "0123456789ABCDE",
       {std::string(118, ' ') + "01", std::string(107, ' ') + "23456789ABCDE"},
       2,
       120},
  };
  for (const Case& c : cases) {
    MakeText({c.line, "next"});
    Cursor(1, 1);
    Replace(c.text, "", c.by);
    EXPECT_EQ(Texts(), (std::vector<std::string>{c.result[0], c.result[1], "next"})) << c.what;
    EXPECT_EQ(Ed.Active.CurLine->number, c.curLine) << c.what;
    EXPECT_EQ(CurrentColumn(), c.curCol) << c.what;
    EXPECT_TRUE(Ed.Active.Modified) << c.what;
    FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
    Ed.Active.TopLine = nullptr;
  }
}

TEST_F(FindTest, ReplaceAllOverflowsEveryLineOfALongFile) {
  std::vector<std::string> lines, expected;
  for (int i = 0; i < 300; ++i) {
    lines.push_back(std::string(112, '.') + "end");
    expected.push_back(std::string(112, '.') + "01234567");
    expected.push_back("89ABCDE");
  }
  MakeText(lines);
  Replace("end", "AG", "0123456789ABCDE");
  EXPECT_EQ(Texts(), expected);
  EXPECT_EQ(Ed.Active.CurLine->number, 600);
  EXPECT_EQ(CurrentColumn(), 7);
}

TEST_F(FindTest, ReplaceAllDoesNotSearchTheIndentationItAdds) {
  // Three replacements of the first line each need a new line; the first new
  // line is indented by the line's three blanks, which are not searched.
  const std::string k115(115, 'k');
  MakeText({"   " + k115 + " k", "next"});
  Replace(" ", "AG", "--");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"------" + k115.substr(1), "k", "--", "   k", "next"}));
}

TEST_F(FindTest, ReplaceAllOfBlanksInDeeplyIndentedLinesEnds) {
  // Every replacement would otherwise add a line of blanks that holds more
  // blanks to replace, until memory ran out.
  MakeText({std::string(118, ' ') + "ab"});
  Replace(" ", "AG", "  ");
  const std::vector<std::string> t = Texts();
  ASSERT_GT(t.size(), 1u);
  EXPECT_EQ(t[0], std::string(120, ' '));
  EXPECT_LT(t.size(), 200u);
  std::string letters;
  for (const std::string& l : t)
    for (char ch : l)
      if (ch != ' ') letters += ch;
  EXPECT_EQ(letters, "ab");
}

TEST_F(FindTest, AReplacementThatNeedsALineWhenMemoryIsFullChangesNothing) {
  MakeText({std::string(118, 'a') + "xy", "xy"});
  Cursor(1, 1);
  while (void* b = HeapGet(static_cast<uint32_t>(Ed.LineRecSize))) taken.push_back(b);
  HeadlessKeys({Key::F8, 'R'});
  Type("xy");
  Type("AG");
  Type("xyz");
  HeadlessKeys({Key::Esc});  // the alert
  RunScript();
  // The first match cannot be replaced, and replace-all stops there.
  EXPECT_EQ(Texts(), (std::vector<std::string>{std::string(118, 'a') + "xy", "xy"}));
  EXPECT_FALSE(Ed.Active.Modified);
  EXPECT_FALSE(Ed.QuitRequested);  // the Esc went to the alert, not to the main loop
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

// Painting a window row polls the keyboard once (painting gives way to a
// waiting PgUp or PgDn), so the polls made once the key script is used up
// count the window rows painted after the last key of the replacement.
int RowsPaintedWhenDry = 0;
void CountDryPolls(int timeoutMs) {
  if (timeoutMs == 0 && HeadlessKeysLeft() == 0) ++RowsPaintedWhenDry;
  HeadlessPresenter().waitInput(timeoutMs);
}

TEST_F(FindTest, ReplaceAllWithoutAQuestionPaintsTheWindowOnlyAtItsEnd) {
  struct Case {
    const char* what;
    int lines, cursorLine;
    std::string line, text, options, by;
    int firstChanged;          // lines before it keep their text
    std::string changed, tail;  // a changed line, and the line split off after it
  } cases[] = {
      {"G from the middle", 400, 200, "a fox and a fox", "fox", "AG", "cat", 1, "a cat and a cat", ""},
      {"from the cursor on", 400, 200, "a fox and a fox", "FOX", "A", "wolf", 200, "a wolf and a wolf", ""},
      {"every line split", 300, 1, std::string(112, '.') + "end", "end", "AG", "0123456789ABCDE", 1,
       std::string(112, '.') + "01234567", "89ABCDE"},
  };
  capture.waitInput = CountDryPolls;
  for (const Case& c : cases) {
    MakeText(std::vector<std::string>(static_cast<size_t>(c.lines), c.line));
    Cursor(1, 1);
    for (int i = 1; i < c.cursorLine; ++i) PerformCommand(Key::Down);
    RowsPaintedWhenDry = 0;
    Replace(c.text, c.options, c.by);

    std::vector<std::string> expected;
    for (int i = 1; i <= c.lines; ++i) {
      expected.push_back(i < c.firstChanged ? c.line : c.changed);
      if (i >= c.firstChanged && !c.tail.empty()) expected.push_back(c.tail);
    }
    EXPECT_EQ(Texts(), expected) << c.what;
    // The end leaves the window on the last lines: one paint of it covers a
    // few rows, and the main loop paints it once more. A paint of any window
    // on the way would add a full window of rows.
    const int rowsOfOnePaint = Ed.Active.LastLine->number - Ed.Active.TopLine->number + 1;
    ASSERT_LT(rowsOfOnePaint, Ed.Active.Win.Bottom - Ed.Active.Win.Top) << c.what;
    EXPECT_GE(RowsPaintedWhenDry, rowsOfOnePaint) << c.what;
    EXPECT_LE(RowsPaintedWhenDry, 2 * rowsOfOnePaint) << c.what;
    // That paint shows the new text.
    int row = Ed.Active.Win.Top;
    for (LineRec* l = Ed.Active.TopLine; l; l = l->next, ++row) {
      const std::string text = LineText(l);
      std::string seen = text.size() >= static_cast<size_t>(Ed.Active.LeftCol) ? text.substr(Ed.Active.LeftCol - 1) : "";
      seen.resize(80, ' ');
      EXPECT_EQ(ScreenRow(row), seen) << c.what << ", line " << l->number;
    }
    FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
    Ed.Active.TopLine = nullptr;
  }
}

}  // namespace
