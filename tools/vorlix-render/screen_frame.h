// One captured screen as it travels from the player's thread to the
// encoder: 0x00RRGGBB pixels, rows from the top, which in memory are the
// bytes blue, green, red, unused. Frames during which nothing moved share one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

using ScreenFrame = std::shared_ptr<const std::vector<uint32_t>>;
