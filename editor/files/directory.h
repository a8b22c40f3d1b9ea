// The directory window: the files matching a mask in a framed box over the
// screen, walked with the arrow and page keys, deleted on request, and the
// one picked with Enter handed back.
#pragma once
#include <string>

// Asks for a mask (proposing DirMask) and runs the window. The caller saves
// and restores the whole screen around it. Returns the picked file as the
// listing's directory followed by its name, or the one-character text 27
// when nothing was picked.
std::string DirectoryWindow();
