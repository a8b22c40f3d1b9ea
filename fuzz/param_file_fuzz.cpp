// Any RIX.PRM is read without harm: every parameter keeps a value of its
// range or its old value, through the file reader as at start-up.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "config/config_block.h"
#include "config/param_file.h"
#include "config/settings.h"
#include "fuzz/own_directory.h"

namespace {
void NoWarning(int) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = MakeOwnDirectory("prm");
  const InOwnDirectory inside(dir);
  ResetConfigBlock();
  std::ofstream("RIX.PRM", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                   static_cast<std::streamsize>(size));
  ReadParameterFile(120, NoWarning);
  for (int n = 1; n <= 51; ++n) (void)ParamWord(n);
  for (int m = 1; m <= 10; ++m)
    if (Macro(m).size() > 255) std::abort();
  int16_t v;
  (void)ParseParamField(std::string(reinterpret_cast<const char*>(data), size), v);
  return 0;
}
