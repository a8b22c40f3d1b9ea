// The ASCII table: every character code in decimal, in hexadecimal and as its
// glyph, with the names of the control characters.
#pragma once

// Opens the table with its upper-left corner at (x, y), moved into 1..59 and
// 1..10 so that the whole box is on the screen, on the page it was left at.
// Up, Home and PgUp page back, Down, End and PgDn forward (round from the
// last page to the first); any other key closes it. When the box cannot be
// saved nothing is shown.
void AsciiTable(int x, int y);

// Ctrl-F1: the table at the position the parameters give it.
void AsciiTableCommand();
