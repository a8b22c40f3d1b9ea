// The normal end of a run.
#pragma once

// Clears the screen from its middle outwards, says the run has completed,
// gives the cursor back its shape and ends the program with code 0.
[[noreturn]] void ExitEditor();
