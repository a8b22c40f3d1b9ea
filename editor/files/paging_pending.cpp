// Placeholder until the overflow store's paging lands; delete this file when it does.
// Without an overflow store every line is in memory, so there is nothing to page or drop.
#include "editor/files/overflow.h"

void PageBack() {}
void PageForward() {}
void MakeRoom(int, const char*) {}
