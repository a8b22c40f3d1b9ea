// rix24: the editor's entry point. Options are read here, before the
// terminal is touched; the positional parameters go to the editor as the
// PC program had them.
#include <cstdio>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/dosname.h"
#include "common/terminal.h"
#include "editor/core/startup.h"

namespace {

// Takes the command line through option parsing, a check of the positional parameters and the
// start of the terminal, each of which can end the program with an exit code. Only after all three
// does the editor get the parameters and the start line.
const char* const Usage =
    "Usage: rix24 [+line] [--] [file [line-length [line-budget]]]\n"
    "       rix24 --help | -h | --version\n"
    "\n"
    "A full-screen text editor for a terminal of at least 80 x 25.\n"
    "  +line         show the file from this line on (1 is the first)\n"
    "  file          the file to edit first (asked for when not given);\n"
    "                put -- before a name that begins with \"-\" or \"+\"\n"
    "  line-length   the longest line, 80..240 characters (default 120)\n"
    "  line-budget   leave at most n + 1 line records of memory free\n"
    "                (a whole number from 0 up)\n"
    "\n"
    "Exit codes: 0 normal end; 1 not enough memory for one line; the\n"
    "line length given when it is out of range (its low 8 bits; 2 when it\n"
    "is not a number or they are 0); 2 a usage error or a terminal that\n"
    "cannot show 80 x 25 cells; a DOS error number after a fatal file\n"
    "error. See rix24(1).\n";

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, "rix24", RIX_VERSION, Usage, stdout, stderr, LineOption::StartLine);
  // A negative code means carry on; 0 is a finished run too, so the test includes it.
  if (line.exitCode >= 0) return line.exitCode;
  std::vector<std::string>& args = line.args;
  // Comes before TerminalStart, so the message and the usage text go to stderr while the screen is
  // still the shell's.
  if (const std::string problem = CommandLineProblem(args); !problem.empty()) {
    std::fprintf(stderr, "rix24: %s\n\n%s", problem.c_str(), Usage);
    return 2;
  }
  // Follows the check, which therefore sees the name before conversion; an empty list has no
  // args[0] to convert.
  if (!args.empty()) args[0] = DosFromHostArg(args[0]);
  if (!TerminalStart()) return 2;
  StartEditor(args, line.startLine);
  return 0;
}
