// The host calls under the file layer and the helpers its parts share.
#include "common/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/dosname.h"
#include "common/ioresult.h"

const HostFileCalls RealHostCalls = {::read, ::write, ::fsync};
HostFileCalls HostCalls = RealHostCalls;

std::string HostParentDir(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

bool HostIsDir(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int HostPathError(const std::string& host, int err, bool duringWrite) {
  if (err == ENOENT && !HostIsDir(HostParentDir(host))) return 3;
  return DosErrorFromErrno(err, duringWrite);
}

std::string HostPathOrError(const std::string& dosName) {
  std::string host = HostPath(dosName);
  if (host.empty()) SetIoError(OtherDrive(dosName) ? DosInvalidDriveError : 2);
  return host;
}
