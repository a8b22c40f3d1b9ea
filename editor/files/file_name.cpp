// The rules for the names the editor accepts and derives: which names are
// valid DOS file names, the backup name of a file, and the directory mask the
// file-name dialog proposes to the directory window.
#include <cctype>
#include <string>

#include "common/dosname.h"
#include "config/config_block.h"
#include "editor/files/load.h"

namespace {

bool IsLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Characters a directory name may hold: the PC tools of the time accepted
// nothing but letters, digits and dots in directory names.
bool DirectoryChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '.' || c == ':' || c == '\\'; }

bool NameChar(unsigned char c) {
  if (IsLetter(c) || IsDigit(c)) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '-': case '.': case ':': case '@': case '_':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string UpperCaseName(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool ValidFileName(const std::string& name) {
  const std::string s = UpperCaseName(name);
  std::string rest = s;  // the name after its drive

  size_t colon = s.find(':');
  if (colon != std::string::npos) {
    if (colon != 1 || !IsLetter(static_cast<unsigned char>(s[0]))) return false;
    rest = s.substr(2);
  }

  std::string last = rest;
  size_t slash = s.rfind('\\');
  if (slash != std::string::npos) {
    for (size_t i = 0; i <= slash; ++i)
      if (!DirectoryChar(static_cast<unsigned char>(s[i]))) return false;
    last = s.substr(slash + 1);
  }

  if (last.empty()) return false;
  size_t dot = last.find('.');
  if (dot != std::string::npos && (dot == 0 || dot > 8)) return false;
  if (last.size() == 2 && last[1] == ':') return false;
  for (unsigned char c : last)
    if (!NameChar(c)) return false;
  return true;
}

std::string MakeBackupName(const std::string& fileName) {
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
    if (fileName.size() > 64) fileName.resize(64);
  }
  size_t slash = fileName.rfind('\\');
  if (slash != std::string::npos) dirMask = fileName.substr(0, slash + 1);
  dirMask = UpperCaseName(dirMask);
}
