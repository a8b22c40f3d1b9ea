// rixset24: the customizer's entry point. Options are read here, before the
// terminal is touched.
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/dosname.h"
#include "common/terminal.h"
#include "customizer/flow.h"

namespace {

const char* const Usage =
    "Usage: rixset24 [--] [program]\n"
    "       rixset24 --help | -h | --version\n"
    "\n"
    "Changes the settings built into a copy of the rix24 editor: colours,\n"
    "window positions, tab spacing, switches, overflow files, heap size.\n"
    "  program       the editor's program file (default RIX24.EXE, which\n"
    "                finds rix24 in the current directory); put -- before\n"
    "                a name that begins with \"-\"\n"
    "\n"
    "Exit codes: 0 at the end of every run, also after a failure shown in a\n"
    "window; 2 a usage error or a terminal that cannot show 80 x 25 cells.\n"
    "See rixset24(1).\n";

}  // namespace

// The order matters: help, version and usage errors are settled while the terminal is still
// untouched.
int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, "rixset24", RIX_VERSION, Usage);
  // A negative exitCode means that the run should go on; zero or more ends it here with that code.
  if (line.exitCode >= 0) return line.exitCode;
  std::vector<std::string>& args = line.args;
  // Only the first argument is converted, as it is the one used as the program name.
  if (!args.empty()) args[0] = DosFromHostArg(args[0]);
  if (!TerminalStart()) return 2;
  // Does not return, so main needs no return statement after it.
  RunCustomizer(args);
}
