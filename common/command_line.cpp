/*
 * Sorts the arguments in one pass into plain arguments, a start line or an early end of the
 * program. Help, version or a refused word returns at once, so the words after it are not looked
 * at, and the caller finds 0 or 2 in exitCode instead of -1.
 */
#include "common/command_line.h"

#include "common/numbers.h"

namespace {

// The largest start line taken: the text layer counts lines in 32 bits.
constexpr uint64_t StartLineMost = INT32_MAX;

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv, const char* program, const char* version,
                            const char* usage, FILE* out, FILE* err, LineOption lineOption) {
  CommandLine line;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      // "-h" is every host program's short form: it is never a file name here.
      std::fputs(usage, out);
      line.exitCode = 0;
      return line;
    } else if (options && a == "--version") {
      std::fprintf(out, "%s %s\n", program, version);
      line.exitCode = 0;
      return line;
    } else if (options && a.rfind("--", 0) == 0) {
      std::fprintf(err, "%s: unknown option %s\n\n%s", program, a.c_str(), usage);
      line.exitCode = 2;
      return line;
    } else if (options && lineOption == LineOption::StartLine && a.size() > 1 && a[0] == '+') {
      int64_t n = 0;
      // "+0" is refused too, which leaves a startLine of 0 free to mean that none was given.
      if (!ParseDigits(std::string_view(a).substr(1), StartLineMost, n) || n < 1) {
        std::fprintf(err, "%s: not a line number: %s\n\n%s", program, a.c_str(), usage);
        line.exitCode = 2;
        return line;
      }
      line.startLine = n;
    } else {
      // A lone "+" or "-" lands here as well.
      line.args.push_back(a);
    }
  }
  return line;
}
