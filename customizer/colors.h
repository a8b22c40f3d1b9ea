// The colours menu and the colour grid: every colour attribute the editor
// uses is picked on a grid of the 128 combinations of 16 text and 8
// background colours, with a key box above it showing the choice in use.
#pragma once
#include <cstdint>

void DisplayColorsMenu();  // DISPLAY_COLORS_MENU
// What a colour dialog chooses: one attribute (all three take the choice),
// or a group of three (bright text, normal text, frame) picked with F1, F2, F3.
enum class ColorKind { Single = 1, Group = 3 };
// Enter keeps the choice, Esc puts the attributes back as they were
// (SELECT_COLOR).
void SelectColor(ColorKind stype, uint8_t& attrHi, uint8_t& attrLo, uint8_t& attrBr);
