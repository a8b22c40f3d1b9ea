// Text pasted into the terminal (bracketed paste): inserted as the loader
// would read it, not typed key by key.
#pragma once

// Key::Paste: inserts the pasted text at the cursor. Each line break (CR LF,
// LF or CR) starts a new line without auto-indent; a tab is expanded to the
// next stop of 8; every other byte is a character of the line, as a file's
// bytes load. A line longer than the line length goes on in the next line
// (said once on the message row). It inserts in overwrite mode too. When
// memory runs out the rest is refused with the memory message; what was
// inserted stays, and the text after the cursor is never lost.
void PasteCommand();
