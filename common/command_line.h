// The command line of both programs, read before the terminal is touched:
// "--help" and "--version" answer on standard output and end the program
// with 0; "--" ends the options, so that a name beginning with "-" can
// follow; any other word beginning with "--" is refused with the usage on
// standard error and exit code 2.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct CommandLine {
  std::vector<std::string> args;  // the other arguments, in order
  int exitCode = -1;              // 0 or more: the program ends with it at once
};

CommandLine ReadCommandLine(int argc, const char* const* argv, const char* program, const char* version,
                            const char* usage, FILE* out = stdout, FILE* err = stderr);
