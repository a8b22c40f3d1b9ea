/*
 * Holds the shared editor state, whose MaxLineLen caps the bytes copied into a line.
 */
#include "editor/core/state.h"

#include <cstring>

EditorState Ed;

void StoreLineText(LineRec* l, const std::string& text) {
  size_t n = text.size();
  if (n > static_cast<size_t>(Ed.MaxLineLen)) n = static_cast<size_t>(Ed.MaxLineLen);
  std::memcpy(l->text, text.data(), n);
  l->len = static_cast<uint8_t>(n);
}
