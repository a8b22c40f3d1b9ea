// The rules for the names the editor accepts and derives: which names are
// valid file names (any the host can hold, with the drive rule of DOS), the backup name of a file, and the directory mask the
// file-name dialog proposes to the directory window.
#include <string>

#include "common/dosname.h"
#include "common/letter_case.h"
#include "config/config_block.h"
#include "editor/files/file_name.h"

namespace {

bool IsLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The longest component a host directory entry can hold.
constexpr size_t HostComponentMax = 255;

}  // namespace

std::string UpperCaseName(std::string s) { return UpperAscii(std::move(s)); }

bool ValidFileName(const std::string& name) {
  const std::string s = UpperCaseName(name);
  std::string rest = s;  // the name after its drive

  size_t colon = s.find(':');
  if (colon != std::string::npos) {
    if (colon != 1 || !IsLetter(static_cast<unsigned char>(s[0]))) return false;
    rest = s.substr(2);
  }
  // Any name this host can hold: long components, blanks, signs and a
  // leading "." are all fine; what no file name may hold is refused.
  for (unsigned char c : s)
    if (c < 32 || c == 127 || c == '*' || c == '?') return false;
  size_t slash = rest.find_last_of("\\/");
  const std::string last = slash == std::string::npos ? rest : rest.substr(slash + 1);
  if (last.empty()) return false;
  if (last.size() == 2 && last[1] == ':') return false;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("\\/", start);
    if (end == std::string::npos) end = rest.size();
    if (end - start > HostComponentMax) return false;
    start = end + 1;
  }
  return true;
}

std::string MakeBackupName(const std::string& fileName, LineEnds ends) {
  if (ends != LineEnds::CrLf) return ShortestDosName(fileName + "." + BackupExtension());
  // Only the last component gives the stem, so that the backup lies beside
  // the file and a dot in a directory name cannot make it another file's
  // backup; dots that begin the name (".profile") belong to the stem.
  const size_t sep = fileName.find_last_of("\\:");
  size_t stemStart = sep == std::string::npos ? 0 : sep + 1;
  while (stemStart < fileName.size() && fileName[stemStart] == '.') ++stemStart;
  const size_t dot = fileName.find('.', stemStart);
  const std::string stem = fileName.substr(0, dot == std::string::npos ? fileName.size() : dot);
  // A name too long for the 64 characters is given relative to the current
  // directory, never cut.
  return ShortestDosName(stem + "." + BackupExtension());
}

void TakeDirMask(std::string& fileName, std::string& dirMask) {
  size_t colon = fileName.find(':');
  if (colon != std::string::npos) {
    dirMask = fileName.substr(0, colon + 1);
    // A:X.TXT means the root of drive A: make the name say so.
    if (fileName.size() < 3)
      fileName += '\\';
    else if (fileName[2] != '\\')
      fileName.insert(2, 1, '\\');
  }
  size_t slash = fileName.rfind('\\');
  if (slash != std::string::npos) dirMask = fileName.substr(0, slash + 1);
  dirMask = UpperCaseName(dirMask);
}
