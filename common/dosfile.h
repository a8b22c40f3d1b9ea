// The file layer as the PC programs see it: text channels, safe saving and
// whole-file operations on DOS names.
#pragma once
#include "common/safe_save.h"
#include "common/text_channel.h"
#include "common/whole_files.h"
