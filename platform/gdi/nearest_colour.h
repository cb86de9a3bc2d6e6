// Nearest-colour search into a table of up to 256 colours, exact in the
// least-squares sense (ties go to the lowest index). Used wherever colours
// meet indexed pixels: the system palette of an 8-bit screen and the colour
// tables of 1- and 8-bit DIB sections.
#pragma once

#include <cstdint>
#include <vector>

namespace vorlix {

// Colours are 0x00RRGGBB (B, G, R, x in memory, as in a 32-bit DIB).
class NearestColour {
 public:
  void reset(const uint32_t* colours, int count);
  uint8_t find(uint32_t colour) const;
  // The plain search over every entry; the reference for `find`.
  uint8_t findByScan(uint32_t colour) const;

 private:
  const std::vector<uint8_t>& cell(int index) const;

  std::vector<uint32_t> colours_;
  // Per 8 x 8 x 8 block of colour space, the entries that can be nearest to
  // some colour of the block, built on first use.
  mutable std::vector<std::vector<uint8_t>> cells_;
  mutable std::vector<bool> built_;
  mutable uint32_t lastColour_ = 0xFFFFFFFF;
  mutable uint8_t lastIndex_ = 0;
};

}  // namespace vorlix
