#include "common/work_meter.h"

#include <string>

#include "common/platform.h"
#include "common/video.h"

namespace work_meter_detail {
int countdown = WorkCheckEvery;
}

namespace {

struct Meter {
  int depth = 0;          // WorkBegin calls not yet ended
  uint64_t total = 0;
  int col = 0, row = 0;
  uint8_t attr = 0;
  uint32_t started = 0;   // the work clock at WorkBegin
  uint32_t lastSent = 0;  // the work clock when the screen was last sent for it
  bool shown = false;     // the percentage stands on the screen
  bool inBytes = false;   // measured by the file layer's bytes (WorkBeginBytes)
  WorkBytes counted = WorkBytes::Read;
  uint64_t moved = 0;     // bytes counted so far
  uint8_t under[8] = {};  // the cells it covers (character, attribute) x 4
};
Meter M;

uint32_t Now() { return CurrentPresenter().workMs(); }

std::string PercentText(uint64_t done, uint64_t total) {
  uint64_t p = total == 0 ? 100 : done >= total ? 100 : done * 100 / total;
  std::string t = std::to_string(p) + "%";
  return std::string(4 - t.size(), ' ') + t;
}

}  // namespace

void WorkBegin(uint64_t total, int col, int row, uint8_t attr) {
  if (M.depth++ > 0) return;
  M.inBytes = false;
  M.total = total;
  M.col = col;
  M.row = row;
  M.attr = attr;
  M.started = M.lastSent = Now();
  M.shown = false;
  work_meter_detail::countdown = WorkCheckEvery;
}

void work_meter_detail::Check(uint64_t done) {
  countdown = WorkCheckEvery;
  EndIfTerminated();  // no long work outlives SIGTERM or SIGHUP
  if (M.depth == 0) return;
  const uint32_t now = Now();
  if (now - M.lastSent < WorkSendMs) return;
  if (now - M.started >= WorkShowMs && M.total > 0 && M.col >= 1 && M.col + 3 <= ScreenCols && M.row >= 1 && M.row <= ScreenRows) {
    if (!M.shown) {
      for (int i = 0; i < 4; ++i) {
        M.under[2 * i] = CellChar(M.col + i, M.row);
        M.under[2 * i + 1] = CellAttr(M.col + i, M.row);
      }
      M.shown = true;
    }
    FASTDISPLAY(M.col, M.row, M.attr, PercentText(done, M.total));
  }
  M.lastSent = now;
  FlushScreen();
}

void WorkBeginBytes(uint64_t total, WorkBytes counted, int col, int row, uint8_t attr) {
  const bool outer = M.depth == 0;
  WorkBegin(total, col, row, attr);
  if (!outer) return;
  M.inBytes = true;
  M.counted = counted;
  M.moved = 0;
}

void WorkMoved(WorkBytes kind, uint64_t n) {
  if (M.depth == 0 || !M.inBytes || kind != M.counted) return;
  M.moved += n;
  work_meter_detail::Check(M.moved);
}

void WorkEnd() {
  if (M.depth == 0 || --M.depth > 0) return;
  if (M.shown) {
    for (int i = 0; i < 4; ++i)
      StoreCell((M.row - 1) * ScreenCols + M.col - 1 + i, M.under[2 * i], M.under[2 * i + 1]);
    M.shown = false;
  }
}
