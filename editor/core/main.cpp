// rix24: the editor's entry point. Options are read here, before the
// terminal is touched; the positional parameters go to the editor as the
// PC program had them.
#include <string>
#include <vector>

#include "common/command_line.h"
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
  CommandLine line = ReadCommandLine(argc, argv, "rix24", RIX_VERSION, Usage);
  if (line.exitCode >= 0) return line.exitCode;
  std::vector<std::string>& args = line.args;
  if (!args.empty()) args[0] = DosFromHostArg(args[0]);
  if (!TerminalStart()) return 2;
  StartEditor(args);
  return 0;
}
