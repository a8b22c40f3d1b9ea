// Any RIX.PRM is read without harm: every parameter keeps a value of its
// range or its old value, through the file reader as at start-up.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "config/config_block.h"
#include "config/param_file.h"
#include "config/settings.h"

namespace {
void NoWarning(int) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The work happens in a directory of its own, left after each input so
  // that the fuzzer's own relative paths keep working.
  static const std::string dir = [] {
    char tmpl[] = "/tmp/rix-fuzz-prm-XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "");
  }();
  const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.empty() || back < 0 || chdir(dir.c_str()) != 0) std::abort();
  struct Return {
    int fd;
    ~Return() {
      if (fchdir(fd) != 0) std::abort();
      close(fd);
    }
  } returning{back};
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
