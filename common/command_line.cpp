/*
 * Sorts the words after argv[0] into plain arguments and options in one pass; the first option
 * other than "--" ends the pass, which the caller sees from an exitCode that is no longer -1.
 */
#include "common/command_line.h"

CommandLine ReadCommandLine(int argc, const char* const* argv, const char* program, const char* version,
                            const char* usage, FILE* out, FILE* err) {
  CommandLine line;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Just the first "--" is dropped: "-- -- --help" gives the arguments "--" and "--help".
    if (options && a == "--") {
      options = false;
    } else if (options && a.rfind("--", 0) == 0) {
      if (a == "--help") {
        std::fputs(usage, out);
        line.exitCode = 0;
      } else if (a == "--version") {
        std::fprintf(out, "%s %s\n", program, version);
        line.exitCode = 0;
      } else {
        std::fprintf(err, "%s: unknown option %s\n\n%s", program, a.c_str(), usage);
        line.exitCode = 2;
      }
      return line;
    } else {
      line.args.push_back(a);
    }
  }
  return line;
}
