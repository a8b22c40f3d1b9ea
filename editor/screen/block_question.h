// The box that asks whether a marked block may leave memory for the
// overflow file (a page, a drop to make room, a search that moves on).
#pragma once

// True = yes: the block may go (and is then unmarked).
bool AskBlockScroll();
