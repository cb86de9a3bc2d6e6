// When the view asks for a smoothed copy.
#include <gtest/gtest.h>

#include "view/scale_job.h"

namespace {

// The two directions are not symmetrical: one shrunken side makes a reduction, but an enlargement
// needs both sides to grow, so 400 x 300 shown at 500 x 300 gets no smoothed copy. Whatever the
// options, the display must also fit the client on both axes; an equal size still fits.
TEST(ScaleJobWanted, Rules) {
  const struct {
    const char* name;
    int enlarge, reduce;
    // Picture size, display size and client size, in the argument order of ScaleJobWanted.
    int32_t pw, ph, w, h, cw, ch;
    bool wanted;
  } cases[] = {
      {"no smoothing option", 0, 0, 800, 600, 400, 300, 1000, 800, false},
      {"reduction with smoothReduce", 0, 1, 800, 600, 400, 300, 1000, 800, true},
      {"no scaling", 1, 1, 800, 600, 800, 600, 1000, 800, false},
      {"reduction on one axis is a reduction", 0, 1, 800, 600, 800, 500, 1000, 800, true},
      {"reduction without smoothReduce", 1, 0, 800, 600, 400, 300, 1000, 800, false},
      {"enlarged on one axis only", 1, 0, 400, 300, 500, 300, 1000, 800, false},
      {"enlarged on both axes", 1, 0, 400, 300, 500, 375, 1000, 800, true},
      {"enlargement without smoothEnlarge", 0, 1, 400, 300, 500, 375, 1000, 800, false},
      {"display wider than the client", 1, 1, 800, 600, 700, 500, 600, 800, false},
      {"display taller than the client", 1, 1, 800, 600, 700, 500, 800, 400, false},
      {"display exactly the client", 0, 1, 800, 600, 700, 500, 700, 500, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScaleJobWanted(c.enlarge, c.reduce, c.pw, c.ph, c.w, c.h, c.cw, c.ch), c.wanted);
  }
}

}  // namespace
