#include "common/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/dosname.h"
#include "common/ioresult.h"

namespace {
constexpr int Alternatives = 99;

// The host name with n put before its extension (n = 0: as it is).
std::string Numbered(const std::string& name, int n) {
  if (n == 0) return name;
  size_t slash = name.find_last_of('/');
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
  return name.substr(0, dot) + std::to_string(n) + name.substr(dot);
}

// Tries name, name1, name2, ... in one directory; false with err set when
// the directory cannot take the file at all.
int CreateIn(const std::string& base, std::string& made, int& err) {
  for (int n = 0; n <= Alternatives; ++n) {
    std::string path = Numbered(base, n);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      made = path;
      return fd;
    }
    err = errno;
    if (err != EEXIST) return -1;
  }
  return -1;
}
}  // namespace

int CreateTempFile(const std::string& dosName, std::string& hostPath) {
  std::string host = HostPath(dosName);
  // Kept absolute, so that a later change of directory cannot make the
  // name point at another file.
  if (!host.empty() && host[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) host = std::string(cwd) + (cwd[1] ? "/" : "") + host;
  }
  int err = ENOENT;
  if (!host.empty()) {
    int fd = CreateIn(host, hostPath, err);
    if (fd >= 0) return fd;
  }
  size_t slash = host.find_last_of('/');
  std::string leaf = slash == std::string::npos ? host : host.substr(slash + 1);
  if (!leaf.empty()) {
    const char* tmp = getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    int fd = CreateIn(dir + "/" + leaf, hostPath, err);
    if (fd >= 0) return fd;
  }
  SetIoError(DosErrorFromErrno(err, true));
  return -1;
}
