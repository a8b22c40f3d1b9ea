// The second file: switching the active file with the other one.
#pragma once

// Exchanges the active file's state and window with the other file's (the
// cursor goes to the other file's kept place and the active one's is kept),
// sets the cursor shape for the new insert mode, paints the window in Full
// mode, and shows the insert status, the divider and the position. With no
// other file loaded it says "Secondary file not loaded!  " instead. Either
// way the message row shows the active file's name afterwards.
void SwitchWindows();
