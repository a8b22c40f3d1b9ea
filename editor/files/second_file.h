// The second file: loading it (F5), switching the active file with the other
// one, and comparing the two texts line by line (Ctrl-F3).
#pragma once

// Exchanges the active file's state and window with the other file's (the
// cursor goes to the other file's kept place and the active one's is kept),
// sets the cursor shape for the new insert mode, paints the window in Full
// mode, and shows the insert status, the divider and the position. With no
// other file loaded it says "Secondary file not loaded!  " instead. Either
// way the message row shows the active file's name afterwards.
void SwitchWindows();
// F5: with two files loaded, SwitchWindows; with one, the active file is
// parked as the other file and the file-name dialog loads a new active one
// (Esc there puts everything back).
void SecondFileCommand();
// After a load into the active window: when the other window holds the same
// host file, says so (each window edits a copy of its own, and the save of one
// replaces what the other saved).
void WarnWhenBothWindowsHoldOneFile();
// Ctrl-F3: compares the two texts from the lines after the cursors' lines
// on, through the whole texts (lines held in the overflow files included),
// and shows the first pair of lines that differ at the tops of both windows.
void CompareFilesCommand();
