// Long work that does not wait for keys (loading, saving, the overflow file,
// searches through the whole text, listings, printing, the swap file): the
// screen is sent at most every WorkSendMs while it runs, so that its progress
// texts are seen, and once it has run for WorkShowMs a percentage shows how
// far it has got. Work that ends within WorkSendMs sends nothing.
#pragma once
#include <cstdint>

constexpr uint32_t WorkSendMs = 100;
constexpr uint32_t WorkShowMs = 1000;

// Starts work of `total` units (bytes, lines), with its percentage, when it
// comes to be shown, in the four cells from (col, row) in attr (a total of 0:
// work of unknown size, sent but shown without a percentage). Work begun
// while other work runs belongs to it: only the outer work is measured.
void WorkBegin(uint64_t total, int col, int row, uint8_t attr);
// Work measured in the bytes the file layer moves: only reads, or only
// writes, count towards total.
enum class WorkBytes { Read, Written };
void WorkBeginBytes(uint64_t total, WorkBytes counted, int col, int row, uint8_t attr);
// From the file layer: n bytes were read or written.
void WorkMoved(WorkBytes kind, uint64_t n);

// The work has reached `done` units. Cheap enough for every line: the clock
// is read once every WorkCheckEvery calls.
void WorkAt(uint64_t done);
// The work is over: the cells under the percentage are put back.
void WorkEnd();

// WorkBegin .. WorkEnd for a scope, so that every way out of it ends the work.
struct WorkGuard {
  WorkGuard(uint64_t total, int col, int row, uint8_t attr) { WorkBegin(total, col, row, attr); }
  ~WorkGuard() { WorkEnd(); }
  WorkGuard(const WorkGuard&) = delete;
  WorkGuard& operator=(const WorkGuard&) = delete;
};

// Calls between two looks at the clock.
constexpr int WorkCheckEvery = 64;

namespace work_meter_detail {
extern int countdown;
void Check(uint64_t done);
}  // namespace work_meter_detail

inline void WorkAt(uint64_t done) {
  if (--work_meter_detail::countdown <= 0) work_meter_detail::Check(done);
}
