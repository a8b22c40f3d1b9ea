// The fuzz targets that write files work in a directory of their own, made
// at the first input, and go back to where they were after each input, so
// that the fuzzer's own relative paths keep working.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// While it lives, the current directory is the target's own one (named
// /tmp/rix-fuzz-<name>-XXXXXX); any failure ends the run.
struct InOwnDirectory {
  int back;
  explicit InOwnDirectory(const std::string& dir) : back(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (dir.empty() || back < 0 || chdir(dir.c_str()) != 0) std::abort();
  }
  ~InOwnDirectory() {
    if (fchdir(back) != 0) std::abort();
    close(back);
  }
};

// A new directory for a target, "" when none can be made.
inline std::string MakeOwnDirectory(const char* name) {
  std::string tmpl = std::string("/tmp/rix-fuzz-") + name + "-XXXXXX";
  return mkdtemp(tmpl.data()) ? tmpl : "";
}
