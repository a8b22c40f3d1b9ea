/*
 * Defines the one hook table the program shares.
 */
#include "editor/text/text_hooks.h"

// Every hook starts null and must be filled before its first call.
TextHooks TextUp;
