/*
 * Routes expanded-memory calls through one replaceable table; the default one refuses or ignores
 * every request, and current is never null, so Ems() can always dereference it.
 */
#include "common/ems.h"

namespace {
bool NonePresent() { return false; }
int NoPages(int) { return -1; }
uint8_t* NoFrame() { return nullptr; }
bool NoMap(int, int, int) { return false; }
void Nothing(int) {}

// No driver on this host.
const EmsInterface hostEms{NonePresent, NoPages, NoFrame, NoMap, Nothing, Nothing, Nothing};
const EmsInterface* current = &hostEms;
}  // namespace

const EmsInterface& Ems() { return *current; }

void SetEmsInterface(const EmsInterface* ems) { current = ems ? ems : &hostEms; }
