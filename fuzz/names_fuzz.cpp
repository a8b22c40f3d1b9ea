// The name rules take any text: a name is valid or not, never both after a
// round through upper case; a name is never cut; the host path of a valid
// name exists as a string without a NUL; masks match without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/dosname.h"
#include "editor/files/load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\n');
  const std::string name = all.substr(0, cut);
  const std::string other = cut == std::string::npos ? "*.*" : all.substr(cut + 1);

  const bool valid = ValidFileName(name);
  if (ValidFileName(UpperCaseName(name)) != valid) std::abort();
  const std::string shortest = ShortestDosName(name);
  if (name.size() <= DosNameMax && shortest != name) std::abort();  // never changed when it fits
  if (valid) {
    const std::string host = HostPath(name);
    if (host.find('\0') != std::string::npos) std::abort();
    (void)MakeBackupName(UpperCaseName(name), LineEnds::CrLf);
    (void)MakeBackupName(name, LineEnds::Lf);
  }
  std::string dosName = name, mask = "*.*";
  TakeDirMask(dosName, mask);
  if (dosName.size() < name.size()) std::abort();  // a drive's root may add a "\", nothing is cut
  (void)DosMaskMatch(other, name);
  (void)DosMaskMatch(name, other);
  (void)DosFromHostArg(all);
  return 0;
}
