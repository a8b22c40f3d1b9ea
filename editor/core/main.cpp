// rix24: the editor's entry point. Options are read here, before the
// terminal is touched; the positional parameters go to the editor as the
// PC program had them.
#include <cstdio>
#include <string>
#include <vector>

#include "common/dosname.h"
#include "common/terminal.h"
#include "editor/core/startup.h"

namespace {

const char* const Usage =
    "Usage: rix24 [--] [file [line-length [line-budget]]]\n"
    "       rix24 --help | --version\n"
    "\n"
    "A full-screen text editor for a terminal of at least 80 x 25.\n"
    "  file          the file to edit first (asked for when not given);\n"
    "                put -- before a name that begins with \"-\"\n"
    "  line-length   the longest line, 80..240 characters (default 120)\n"
    "  line-budget   leave at most n + 1 line records of memory free\n"
    "\n"
    "Exit codes: 0 normal end; 1 not enough memory for one line; the\n"
    "line length given when it is out of range (2 when it is not a number);\n"
    "2 a usage error or a terminal that cannot show 80 x 25 cells; a DOS\n"
    "error number after a fatal file error. See rix24(1).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a.rfind("--", 0) == 0) {
      if (a == "--help") {
        std::fputs(Usage, stdout);
        return 0;
      }
      if (a == "--version") {
        std::printf("rix24 %s\n", RIX_VERSION);
        return 0;
      }
      std::fprintf(stderr, "rix24: unknown option %s\n\n%s", a.c_str(), Usage);
      return 2;
    } else {
      args.push_back(a);
    }
  }
  if (!args.empty()) args[0] = DosFromHostArg(args[0]);
  if (!TerminalStart()) return 2;
  StartEditor(args);
  return 0;
}
