// HomeMenuWriters: the HOME-button menu's own file on the disc, "hbm/homeBtnIcon.tpl": the
// icon that tells the player the menu is not available now (a grey disc with a red bar,
// transparent around it), one 56 x 56 RGB5A3 image.
#pragma once
#include "TplWriter.h"
#include <cstdint>
#include <functional>

// An RGB5A3 image of w x h (multiples of 4) from a colour function (r, g, b, a: 0-255), tiled
// in 4 x 4 blocks as the console's textures are. Opaque texels keep 5 bits a channel, others
// 4 bits and 3 of alpha.
TplImageIn TplRgb5a3(uint16_t w, uint16_t h, const std::function<void(int x, int y, uint8_t rgba[4])>& colour);
// The icon's colour at (x, y) of 56 x 56, for tests that look at what is drawn.
void HomeIconColour(int x, int y, uint8_t rgba[4]);
std::vector<uint8_t> HomeIconTpl();
