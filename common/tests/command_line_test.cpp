/*
 * Checks ReadCommandLine row by row: each row gives the words after the program's name and what
 * must come back as exit code, arguments, start line and printed text. An exit code of -1 means
 * that the program goes on with the arguments, 0 that an option was answered on out, and 2 that a
 * word was refused on err. Two temporary files stand in for the output streams and are read back
 * after the call.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The rewind is needed twice over: the position stands after the text just written, and C wants a
// repositioning between writing and reading one stream.
std::string Contents(FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

}  // namespace

TEST(ReadCommandLine, OptionsAnswerOrRefuseAndTheRestAreArguments) {
  constexpr LineOption None = LineOption::None, Line = LineOption::StartLine;
  const struct {
    std::vector<const char*> argv;
    int exitCode;
    std::vector<std::string> args;
    const char* out;
    const char* err;
    LineOption lineOption = LineOption::None;
    // Rows that leave out the last two fields take no start line and expect 0.
    int64_t startLine = 0;
  } cases[] = {
      {{}, -1, {}, "", ""},
      {{"a.txt", "100"}, -1, {"a.txt", "100"}, "", ""},
      {{"--help"}, 0, {}, "USAGE\n", ""},
      // "-h" is the usage too, never a file named "-H".
      {{"-h"}, 0, {}, "USAGE\n", ""},
      {{"a.txt", "-h"}, 0, {}, "USAGE\n", ""},
      {{"--version"}, 0, {}, "prog 9.1\n", ""},
      {{"a.txt", "--version", "--bogus"}, 0, {"a.txt"}, "prog 9.1\n", ""},
      {{"--bogus"}, 2, {}, "", "prog: unknown option --bogus\n\nUSAGE\n"},
      {{"a.txt", "--help=x"}, 2, {"a.txt"}, "", "prog: unknown option --help=x\n\nUSAGE\n"},
      // After "--" every word is an argument, dashes and all.
      {{"--", "--help", "-x", "--"}, -1, {"--help", "-x", "--"}, "", ""},
      {{"--", "-h"}, -1, {"-h"}, "", ""},
      // A single dash is a name, not an option.
      {{"-", "-x"}, -1, {"-", "-x"}, "", ""},
      // "+N" is the start line of a program that takes one, anywhere before "--".
      {{"+120", "notes.txt"}, -1, {"notes.txt"}, "", "", Line, 120},
      {{"notes.txt", "+7", "100"}, -1, {"notes.txt", "100"}, "", "", Line, 7},
      {{"--", "+120"}, -1, {"+120"}, "", "", Line, 0},
      {{"+"}, -1, {"+"}, "", "", Line, 0},
      {{"+12x"}, 2, {}, "", "prog: not a line number: +12x\n\nUSAGE\n", Line},
      {{"+0"}, 2, {}, "", "prog: not a line number: +0\n\nUSAGE\n", Line},
      {{"+99999999999"}, 2, {}, "", "prog: not a line number: +99999999999\n\nUSAGE\n", Line},
      // Without it a "+" word is a name like any other.
      {{"+120"}, -1, {"+120"}, "", "", None, 0},
  };
  for (const auto& c : cases) {
    // Element 0 is the program's own name, so a row's words begin at index 1, as in a real argv.
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), "prog", "9.1", "USAGE\n", out, err,
                                       c.lineOption);
    const std::string where = argv.size() > 1 ? argv[1] : "(none)";
    EXPECT_EQ(line.exitCode, c.exitCode) << where;
    // Arguments and start line are compared only where the program goes on; in rows with exit code
    // 0 or 2 the args column is not looked at.
    if (c.exitCode < 0) {
      EXPECT_EQ(line.args, c.args) << where;
      EXPECT_EQ(line.startLine, c.startLine) << where;
    }
    EXPECT_EQ(Contents(out), c.out) << where;
    EXPECT_EQ(Contents(err), c.err) << where;
    std::fclose(out);
    std::fclose(err);
  }
}
