// The second file: switching the active file with the other one.
#pragma once

// Exchanges the active file's state and window with the other file's.
void SwitchWindows();
