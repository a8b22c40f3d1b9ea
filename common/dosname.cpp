// DOS names mapped onto the host file system, and directory listings by mask.
#include "common/dosname.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "common/ioresult.h"
#include "common/letter_case.h"
#include "common/utf8.h"

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

bool HasDrive(const std::string& n) { return n.size() >= 2 && n[1] == ':'; }

std::string WithoutDrive(const std::string& n) { return HasDrive(n) ? n.substr(2) : n; }

// The components of a DOS path (either slash separates).
std::vector<std::string> Components(const std::string& path) {
  // Empty components are dropped, so "\A\\B\" gives A and B. Whether the path was absolute is lost
  // here, and the caller has to test for it.
  std::vector<std::string> out;
  std::string cur;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// An empty dir stands for the current directory and adds nothing, so relative paths stay relative;
// a dir that ends in a slash, such as the root, gets no second one.
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The host entry of dir that a DOS component names: the exact name first,
// then the first (in byte order, so the choice is stable) that differs only
// in case; "" when none does.
std::string MatchEntry(const std::string& dir, const std::string& comp) {
  if (EntryExists(Join(dir, comp))) return comp;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return "";
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (SameIgnoringCase(n, comp) && (best.empty() || n < best)) best = n;
  }
  closedir(d);
  return best;
}

// The host path of a DOS path without a drive.
std::string MapPath(const std::string& path) {
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  std::string host = absolute ? "/" : "";
  bool matching = true;  // once a component is missing, nothing below it exists
  for (std::string comp : Components(path)) {
    if (comp != "." && comp != ".." && comp.back() == '.') comp.pop_back();  // "NAME." is NAME
    if (comp.empty()) continue;
    std::string name;
    if (comp == "." || comp == "..") {
      name = comp;
    } else if (matching) {
      name = MatchEntry(host, comp);
      if (name.empty()) matching = false;
    }
    if (name.empty()) name = LowerAscii(comp);
    host = Join(host, name);
  }
  if (host.empty()) host = ".";
  return host;
}

std::string HostCwd() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return "/";
  return buf;
}


// "?" matches one character or the end; "*" the rest of the part.
bool PartMatch(const std::string& mask, const std::string& part) {
  size_t i = 0;
  for (; i < mask.size(); ++i) {
    char m = mask[i];
    if (m == '*') return true;
    if (i >= part.size()) {
      if (m != '?') return false;
      continue;
    }
    if (m != '?' && UpperAscii(static_cast<unsigned char>(m)) != UpperAscii(static_cast<unsigned char>(part[i])))
      return false;
  }
  return i >= part.size();
}

void SplitName(const std::string& n, std::string& base, std::string& ext) {
  size_t dot = n.rfind('.');
  // The last dot divides, so "a.tar.gz" is "a.tar" and "gz"; a dot in first place does not, so
  // ".profile" is all base.
  if (dot == std::string::npos || dot == 0) {
    base = n;
    ext.clear();
  } else {
    base = n.substr(0, dot);
    ext = n.substr(dot + 1);
  }
}

}  // namespace

bool OtherDrive(const std::string& dosName) {
  return HasDrive(dosName) && UpperAscii(static_cast<unsigned char>(dosName[0])) != 'C';
}

// "C:" alone gives ".", and "C:NAME" is taken from the current directory. An empty result means an
// empty name or another drive; no I/O error is set for it here, so a caller that wants one sets
// it.
std::string HostPath(const std::string& dosName) {
  if (dosName.empty() || OtherDrive(dosName)) return "";
  return MapPath(WithoutDrive(dosName));
}

// Changes only the slashes: the case is kept so that MatchEntry can find the exact name first, and
// no drive is added, so a relative argument stays relative.
std::string DosFromHostArg(const std::string& hostName) {
  std::string s = hostName;
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

std::string DosFromHostPath(const std::string& host) {
  std::string s = "C:";
  for (char c : host) s += c == '/' ? '\\' : c;
  if (s == "C:") s += '\\';
  return UpperAscii(s);
}

std::string DosCurrentDir() { return DosFromHostPath(HostCwd()); }

// A directory removed while it is the current one still grants access, but
// its name is gone (getcwd fails, and HostCwd says "/"): a file built on that
// name would land in the root directory, so it takes none.
bool DosCurrentDirWritable() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) && access(".", W_OK | X_OK) == 0;
}

namespace {

// The directory an environment variable names by an absolute path, without
// a trailing "/"; "" when it names none.
std::string DirOfVariable(const char* name) {
  const char* t = getenv(name);
  struct stat st;
  if (!t || t[0] != '/' || stat(t, &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  std::string dir = t;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

std::string HostTempDir() {
  const std::string dir = DirOfVariable("TMPDIR");
  return dir.empty() ? "/tmp" : dir;
}

std::string HostHomeDir() { return DirOfVariable("HOME"); }

std::string DosTempDir() { return DosFromHostPath(HostTempDir()); }

bool DosChangeDir(const std::string& dosDir) {
  if (OtherDrive(dosDir)) {
    SetIoError(DosInvalidDriveError);
    return false;
  }
  std::string host = HostPath(dosDir);
  if (host.empty()) host = ".";  // "C:" alone: the current directory
  if (chdir(host.c_str()) != 0) {
    // A directory that is not there is "path not found", not "file not found".
    SetIoError(errno == ENOENT ? 3 : DosErrorFromErrno(errno));
    return false;
  }
  return true;
}

std::string ProgramDosName(const std::string& dosName, bool (*found)(const std::string& dosName)) {
  if (found(dosName)) return dosName;
  constexpr size_t ExtLen = 4;  // ".EXE"
  if (dosName.size() > ExtLen && UpperAscii(dosName.substr(dosName.size() - ExtLen)) == ".EXE") {
    const std::string bare = dosName.substr(0, dosName.size() - ExtLen);
    if (found(bare)) return bare;
  }
  return "";
}

bool IsRunnableProgram(const std::string& dosName) {
  const std::string p = HostPath(dosName);
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

std::string HostProgram(const std::string& dosName) {
  const std::string name = ProgramDosName(dosName, IsRunnableProgram);
  return name.empty() ? "" : HostPath(name);
}

std::string ShortestDosName(const std::string& dosName) {
  if (dosName.size() <= DosNameMax) return dosName;
  std::string rest = WithoutDrive(dosName);
  if (OtherDrive(dosName) || rest.empty() || (rest[0] != '\\' && rest[0] != '/'))
    return dosName;  // already relative
  std::vector<std::string> target = Components(rest);
  std::vector<std::string> cwd = Components(HostCwd());
  // From /home/u/src, C:\HOME\U\DOC\A.TXT shares two components with the current directory; the
  // one left over there gives one "..\", so the result is ..\DOC\A.TXT. It is used only when
  // shorter than the full name, and can still exceed DosNameMax.
  size_t common = 0;
  while (common < target.size() && common < cwd.size() &&
         SameIgnoringCase(target[common], cwd[common]))
    ++common;
  std::string rel;
  for (size_t i = common; i < cwd.size(); ++i) rel += "..\\";
  for (size_t i = common; i < target.size(); ++i) {
    rel += target[i];
    if (i + 1 < target.size()) rel += '\\';
  }
  return rel.size() < dosName.size() ? rel : dosName;
}

bool DosMaskMatch(const std::string& mask, const std::string& name) {
  std::string mb, me, nb, ne;
  // The mask divides at its first dot. Without a dot its extension part is empty, so "*" fits only
  // names without an extension, while "*.*" fits every name.
  size_t dot = mask.find('.');
  mb = mask.substr(0, dot);
  me = dot == std::string::npos ? "" : mask.substr(dot + 1);
  SplitName(name, nb, ne);
  return PartMatch(mb, nb) && PartMatch(me, ne);
}

uint32_t PackDosTime(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return (1u << 5 | 1u) << 16;
  // The year has seven bits, so years after 2107 are held at 2107 and do not overflow.
  int year = std::min(tm.tm_year - 80, 127);
  // 15 March 2024, 13:45:30 gives the date 44<<9 | 3<<5 | 15 = 0x586F and the time 13<<11 | 45<<5
  // | 15 = 0x6DAF. With the date in the high half, packed values compare in time order.
  uint32_t date = static_cast<uint32_t>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  uint32_t tod = static_cast<uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return date << 16 | tod;
}

// Nothing is range-checked: 0 gives month 0 and day 0 of 1980. Packing halves the seconds, so 31
// comes back as 30.
DosDateTime UnpackDosTime(uint32_t packed) {
  uint32_t date = packed >> 16, tod = packed & 0xFFFF;
  return {static_cast<int>(1980 + (date >> 9)), static_cast<int>(date >> 5 & 15),
          static_cast<int>(date & 31),          static_cast<int>(tod >> 11),
          static_cast<int>(tod >> 5 & 63),      static_cast<int>((tod & 31) * 2)};
}

DosDateTime LocalDateTime(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return {1970, 1, 1, 0, 0, 0};
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool DosFindFirst(const std::string& mask, uint8_t attrs, DosFind& find, DosDirEntry& entry) {
  find = DosFind{};
  if (OtherDrive(mask)) {
    SetIoError(DosInvalidDriveError);
    return false;
  }
  std::string rest = WithoutDrive(mask);
  size_t slash = rest.find_last_of("\\/");
  std::string dirPart = slash == std::string::npos ? "" : rest.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? rest : rest.substr(slash + 1);
  std::string dir = dirPart.empty() ? "." : MapPath(dirPart);
  DIR* d = opendir(dir.c_str());
  if (!d) {
    SetIoError(errno == ENOENT || errno == ENOTDIR ? 3 : DosErrorFromErrno(errno));
    return false;
  }
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // Characters, not bytes: a UTF-8 name of 15 characters is listed.
    if (Utf8Cells(n) > DosEntryNameMax || !DosMaskMatch(pattern, n)) continue;
    struct stat st;
    if (stat(Join(dir, n).c_str(), &st) != 0) continue;  // a dangling link
    DosDirEntry de;
    de.name = UpperAscii(n);
    if (S_ISDIR(st.st_mode)) {
      de.attr = DosAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      de.attr = DosAttrArchive;
      de.size = static_cast<uint64_t>(std::max<int64_t>(st.st_size, 0));
    } else {
      de.attr = DosAttrSystem;  // devices, pipes, sockets: not for editing
    }
    // Read-only: no write bit at all (as a DOS attribute is), or not writable by this user.
    if ((st.st_mode & 0222) == 0 || access(Join(dir, n).c_str(), W_OK) != 0) de.attr |= DosAttrReadOnly;
    if (n[0] == '.' && n != "." && n != "..") de.attr |= DosAttrHidden;
    uint8_t special = de.attr & (DosAttrHidden | DosAttrSystem | DosAttrDirectory);
    if ((special & ~attrs) != 0) continue;
    de.time = PackDosTime(st.st_mtime);
    de.mtime = st.st_mtime;
    find.found.push_back(de);
  }
  closedir(d);
  if (find.found.empty()) {
    SetIoError(2);
    return false;
  }
  return DosFindNext(find, entry);
}

bool DosFindNext(DosFind& find, DosDirEntry& entry) {
  // The end of the list is told by false alone: no I/O error is set, and entry keeps its last
  // value.
  if (find.next >= find.found.size()) return false;
  entry = find.found[find.next++];
  return true;
}
