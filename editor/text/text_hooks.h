// What the text layer asks of the layers above it. The text never includes
// the commands or the screen; where a page, a spill or a rewrite of the
// overflow file must show something or ask the user, it calls these. The
// editor fills them in one place, InstallTextHooks (core/startup.cpp), which
// ResetEditor calls: at start-up, and in every test fixture that starts a
// fresh editor.
#pragma once
#include <cstdint>
#include <string>

#include "common/file_identity.h"
#include "editor/core/state.h"

struct TextHooks {
  // An alert on row 24 (memory full, an overflow file that cannot be read).
  void (*alert)(const std::string& text) = nullptr;
  // The box that asks whether a marked block may leave memory; true = yes.
  bool (*askBlockScroll)() = nullptr;
  // The message row's work notes ("Updating overflow file...") and the file
  // name put back after them, as the screen's WriteField and WriteNameField.
  void (*writeField)(int col, int row, int clear, uint8_t attr, const std::string& text) = nullptr;
  void (*writeNameField)(int col, int row, uint8_t attr, const std::string& name) = nullptr;
  // Repaints after a page: the active window, the other window (split
  // modes), rows 24 and 25, and row 24's standing text.
  void (*paintActiveWindow)() = nullptr;
  void (*paintOtherWindow)() = nullptr;
  void (*repaintCommandRows)() = nullptr;
  void (*showStandingText)() = nullptr;
  // The text of a DOS error number, as the alerts show it.
  std::string (*ioErrorText)(int code) = nullptr;
  // Reads the pending I/O result, kept as the last one read (the failure is
  // reported another way).
  void (*readIoResult)() = nullptr;
  // Reads the pending I/O result and ends the program on an error, with its
  // text (and name, when not "") on a cleared screen.
  void (*endOnIoError)(const std::string& name) = nullptr;
  // The store replaced f's overflow file: the old one goes, unless the crash
  // journal still needs it.
  void (*retireOverflowFile)(FileState& f, HeldFile& old) = nullptr;
};
extern TextHooks TextUp;
