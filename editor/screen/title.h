// The title screen shown at start-up.
#pragma once

// Draws the title box with the product's name in block letters and the release.
void ShowTitle();
