/*
 * Runs ReadCommandLine over a table of argument lists and checks the exit code, the collected
 * arguments and the text sent to the two streams. An exit code of -1 means the program goes on; 0
 * follows an answered option and 2 a refused one. Temporary files stand in for standard output and
 * error.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rewinds first, because writing left the position at the end. The int keeps byte 255 apart from
// EOF.
std::string Contents(FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

}  // namespace

TEST(ReadCommandLine, OptionsAnswerOrRefuseAndTheRestAreArguments) {
  const struct {
    std::vector<const char*> argv;
    int exitCode;
    std::vector<std::string> args;
    const char* out;
    const char* err;
  } cases[] = {
      {{}, -1, {}, "", ""},
      {{"a.txt", "100"}, -1, {"a.txt", "100"}, "", ""},
      {{"--help"}, 0, {}, "USAGE\n", ""},
      {{"--version"}, 0, {}, "prog 9.1\n", ""},
      {{"a.txt", "--version", "--bogus"}, 0, {"a.txt"}, "prog 9.1\n", ""},
      {{"--bogus"}, 2, {}, "", "prog: unknown option --bogus\n\nUSAGE\n"},
      {{"a.txt", "--help=x"}, 2, {"a.txt"}, "", "prog: unknown option --help=x\n\nUSAGE\n"},
      // After "--" every word is an argument, dashes and all.
      {{"--", "--help", "-x", "--"}, -1, {"--help", "-x", "--"}, "", ""},
      // A single dash is a name, not an option.
      {{"-", "-x"}, -1, {"-", "-x"}, "", ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), "prog", "9.1", "USAGE\n", out, err);
    const std::string where = argv.size() > 1 ? argv[1] : "(none)";
    EXPECT_EQ(line.exitCode, c.exitCode) << where;
    // Arguments are compared just for rows that go on; after an answer or refusal they are not
    // checked.
    if (c.exitCode < 0) {
      EXPECT_EQ(line.args, c.args) << where;
    }
    EXPECT_EQ(Contents(out), c.out) << where;
    EXPECT_EQ(Contents(err), c.err) << where;
    std::fclose(out);
    std::fclose(err);
  }
}
