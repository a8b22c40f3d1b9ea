// The byte editor (Ctrl-F7): a mode on the message row that types a
// character given by its decimal (ASCII) or hexadecimal (HEX) code, and
// draws lines and boxes of box-drawing characters with the arrow keys
// (DRAW), joining the lines already on the screen.
#pragma once

// Runs the byte editor until Esc or Ctrl-F7; the cursor then stands on the
// last cell worked on and the screen is repainted.
void ByteEditor();
// Ctrl-F7.
void ByteEditorCommand();
