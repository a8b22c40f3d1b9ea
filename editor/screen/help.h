// The help pages.
#pragma once

// Shows the help page of a topic (1 the keys, 2 find and replace, 3 blocks,
// 4 screen modes, 6 the misc functions, ...) until the user leaves it.
void ShowHelp(int topic);
