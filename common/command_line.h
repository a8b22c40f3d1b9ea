// The command line of both programs, read before the terminal is touched:
// "--help" (and "-h") and "--version" answer on standard output and end the
// program with 0; "--" ends the options, so that a name beginning with "-"
// or "+" can follow; any other word beginning with "--" is refused with the
// usage on standard error and exit code 2. A program that opens texts also
// takes "+N", the line to start on (a "+" word that is not a line number is
// refused like an unknown option).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct CommandLine {
  std::vector<std::string> args;  // the other arguments, in order
  int exitCode = -1;              // 0 or more: the program ends with it at once
  int64_t startLine = 0;          // "+N": the line to start on, 0 when not given
};

// How a program reads its command line.
enum class LineOption { None, StartLine };

CommandLine ReadCommandLine(int argc, const char* const* argv, const char* program, const char* version,
                            const char* usage, FILE* out = stdout, FILE* err = stderr,
                            LineOption lineOption = LineOption::None);
