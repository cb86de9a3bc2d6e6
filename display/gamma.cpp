// One curve for the display map's table and the frame's pass over its bytes,
// so that a picture drawn either way gets the same bytes.
#include "display/gamma.h"

#include <cmath>

void GammaTableFill(double gamma, uint8_t table[256]) {
  const double exponent = 1.0 / gamma;
  for (int i = 0; i < 256; ++i) {
    double v = std::pow(i * (1.0 / 255.0), exponent) * 255.0 + 0.5;
    table[i] = uint8_t(v >= 255.0 ? 255 : int(v));
  }
}
