// The expanded-memory interface: pages of 16 KB that are reached through a
// page frame in ordinary memory. The host has no expanded-memory driver, so
// its interface reports none present; tests put a stand-in in its place.
#pragma once
#include <cstdint>

constexpr uint32_t EmsPageBytes = 16384;

struct EmsInterface {
  // True when a driver answers.
  bool (*present)();
  // Allocates pages; returns the handle, or -1 when refused.
  int (*allocate)(int pages);
  // The page frame's address; nullptr when it cannot be had.
  uint8_t* (*pageFrame)();
  // Maps a logical page of the handle into a physical page of the frame;
  // false on failure.
  bool (*mapPage)(int handle, int logicalPage, int physicalPage);
  // Saves and restores the frame's mapping for a handle (errors ignored).
  void (*saveMap)(int handle);
  void (*restoreMap)(int handle);
  // Gives the handle's pages back (errors ignored).
  void (*release)(int handle);
};

const EmsInterface& Ems();
// nullptr puts the host's own interface back.
void SetEmsInterface(const EmsInterface* ems);
