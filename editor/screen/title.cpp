// The title screen shown at start-up.
#include "editor/screen/title.h"

#include <cstdint>
#include <string>

#include "common/video.h"
#include "config/config_block.h"
#include "config/settings.h"
#include "editor/screen/screen.h"

namespace {
// The product's name in block letters, 7 rows of 43 columns: '#' is a full
// block, letters 7 wide with 2 columns between them.
constexpr const char* Banner[7] = {
    "######   #######  ##   ##   #####   ##   ##",
    "##   ##    ###    ##   ##  ##   ##  ##   ##",
    "##   ##    ###     ## ##        ##  ##   ##",
    "######     ###      ###      ####   #######",
    "##  ##     ###     ## ##    ##           ##",
    "##   ##    ###    ##   ##  ##            ##",
    "##   ##  #######  ##   ##  #######       ##",
};
}  // namespace

void ShowTitle() {
  OpenBox(1, 1, 80, 23, Settings.TitleBorder, true, 0);
  uint8_t attr = static_cast<uint8_t>((Settings.TitleLo & 0xF0) | (Settings.TitleHi & 0x0F));
  for (int r = 0; r < 7; ++r) {
    std::string row = Banner[r];
    for (char& c : row)
      if (c == '#') c = static_cast<char>(0xDB);
    FASTDISPLAY(18, 3 + r, attr, row);
  }
  FASTDISPLAY(5, 22, Settings.TitleLo, ReleaseText());
}
