// The check after file operations: drop the pending result, or end the run
// with the error's text when the editor cannot go on.
#include "editor/screen/check_io.h"

#include <cstdio>

#include "common/ioresult.h"
#include "common/platform.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "editor/screen/screen.h"

namespace {
// Attribute of plain console output: light grey on black.
constexpr uint8_t ConsoleAttr = 0x07;

struct ErrorText {
  int code;
  const char* text;
};
// Operating-system errors 2..12, file-handling errors 100..106 and the
// critical device errors 150..162 (150 + the device error code).
constexpr ErrorText Texts[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many files open"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},  // device error 9
    {160, "Drive write fault"},
    {161, "Drive read fault"},
    {162, "Hardware failure"},
};
}  // namespace

std::string IoErrorText(int code) {
  for (const ErrorText& e : Texts)
    if (e.code == code) return e.text;
  return "Error code unknown to RIX: " + RightField(code, 3);
}

int LastIoResult() { return ScreenLayer.LastIoResult; }

namespace {

// Ends the run with the error's text (and the name it concerns, if any) on
// a cleared screen, the error's number as exit code.
[[noreturn]] void EndWithError(int code, const std::string& name) {
  ClearScreen(ConsoleAttr);
  Beep(2000);
  // Written as the console would: from the top left, the cursor then at the
  // start of the next line, so that the text stays above the shell's prompt.
  FASTDISPLAY(1, 1, ConsoleAttr, IoErrorText(code));
  int row = 2;
  if (!name.empty()) DisplayUtf8(1, row++, ConsoleAttr, name);  // a UTF-8 name as its characters
  GotoXY(1, row);
  Delay(Settings.MessageDelay);
  StoreCursorShape(false);
  ProgramExit(code);
}

}  // namespace

void CheckIONaming(const std::string& name) {
  const int result = ScreenLayer.LastIoResult = IoResult();
  if (result != 0) EndWithError(result, name);
}

void CheckIO(IoCheck check) {
  const int result = ScreenLayer.LastIoResult = IoResult();
  if (check == IoCheck::Drop || result == 0) return;
  EndWithError(result, "");
}
