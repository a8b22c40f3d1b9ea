// Any file loads and saves without harm, and a text saved once comes back
// the same when loaded and saved again (unless the load could not hold the
// whole file, when the editor refuses to save over it, or the writer knows
// that a line cannot read back as it was).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "common/keyboard.h"
#include "common/platform.h"
#include "common/testing/headless.h"
#include "config/settings.h"
#include "editor/core/tests/fresh_editor.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/files/save.h"
#include "editor/text/text_writer.h"
#include "fuzz/own_directory.h"

namespace {

// Every alert the load or the save shows is closed with Esc.
bool EscOnDry() {
  HeadlessKeys({Key::Esc});
  return true;
}

std::string Bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Loads f.txt and saves it under its own name; false when the editor
// refused or could not (the file then stays as it was). unsound: the lines
// the save wrote that will not read back as written.
bool LoadAndSave(int64_t& unsound) {
  FreshEditor();
  Settings.Compression = false;
  HeadlessOnDry(EscOnDry);
  Ed.Args = {"f.txt"};
  Ed.UseCommandLineName = true;
  bool saved = false;
  try {
    if (!EnterFileName()) return false;
    HeadlessKeys({Key::Enter});
    saved = SaveFile(Ed.Active.FileName, Ed.Active.BackupName) == SaveOutcome::Saved;
    unsound = Ed.Active.UnsoundLines;
  } catch (const HeadlessExit&) {
    return false;
  }
  DeleteOverflowFiles();
  FreeText(Ed.Active);
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = MakeOwnDirectory("load");
  const InOwnDirectory inside(dir);
  std::ofstream("f.txt", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                 static_cast<std::streamsize>(size));
  unlink("f.bck");
  const std::string before(reinterpret_cast<const char*>(data), size);
  int64_t unsound = 0;
  if (!LoadAndSave(unsound)) {
    if (Bytes("f.txt") != before) std::abort();  // a refused or failed save leaves the file alone
    return 0;
  }
  const std::string once = Bytes("f.txt");
  // Lines the writer knows will not read back as written (a CR at the end
  // of a line in the LF form, a code 10 or 26 in a line) change on the way.
  if (unsound > 0) return 0;
  if (!LoadAndSave(unsound)) std::abort();  // what was saved loads whole
  if (Bytes("f.txt") != once) std::abort();
  return 0;
}
