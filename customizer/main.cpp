// rixset24: the customizer's entry point.
#include <string>
#include <vector>

#include "common/dosname.h"
#include "common/terminal.h"
#include "customizer/flow.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  if (!args.empty()) args[0] = DosFromHostArg(args[0]);
  if (!TerminalStart()) return 2;
  RunCustomizer(args);
}
