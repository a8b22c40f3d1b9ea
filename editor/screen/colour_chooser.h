// The colour chooser: steps through the 256 text attributes and shows each
// one on sample text with its background and foreground numbers.
#pragma once

// Opens the chooser with its upper-left corner at (x, y), moved into 1..54
// and 1..7 so that the box and the rows it saves stay on the screen, at the
// attribute it was left at. Up, Home and PgUp step to the next attribute,
// Down, End and PgDn to the one before (round through 255 and 0), Ctrl-F1
// opens the ASCII table, Esc closes it; other keys change nothing. The
// attribute shown stays for the next opening; nothing else changes. When
// the screen cannot be saved nothing is shown.
void ColourChooser(int x, int y);

// Ctrl-F9: the chooser at column 25, row 5.
void ColourChooserCommand();
