// The offset each scroll request asks for.
#include <gtest/gtest.h>

#include "view/scroll.h"

namespace {

// A line step is the 10 passed in the call below, a page step the page size, and results are
// clamped to 0..maxScroll: 499 + 10 becomes 500, and 100 - 300 becomes 0.
TEST(ScrollTarget, RequestsAndClamping) {
  const struct {
    const char* name;
    int request;
    // An expected -1 means the request asks for no movement. It cannot be mistaken for an offset,
    // since those are clamped at 0; a line down at the end returns 500, not -1.
    int32_t offset, page, thumb, maxScroll, expected;
  } cases[] = {
      {"line down", SB_LINEDOWN, 100, 300, 0, 500, 110},
      {"line up", SB_LINEUP, 100, 300, 0, 500, 90},
      {"line up at the top stays", SB_LINEUP, 0, 300, 0, 500, 0},
      {"line down one pixel from the end moves one", SB_LINEDOWN, 499, 300, 0, 500, 500},
      {"line down at the end stays", SB_LINEDOWN, 500, 300, 0, 500, 500},
      {"page down", SB_PAGEDOWN, 100, 300, 0, 500, 400},
      {"page up clamps at 0", SB_PAGEUP, 100, 300, 0, 500, 0},
      {"a page of 0 counts as 10", SB_PAGEDOWN, 100, 0, 0, 500, 110},
      {"thumb track", SB_THUMBTRACK, 100, 300, 321, 500, 321},
      {"thumb position", SB_THUMBPOSITION, 100, 300, 42, 500, 42},
      {"thumb beyond the end clamps", SB_THUMBTRACK, 100, 300, 65535, 500, 500},
      {"top", SB_TOP, 100, 300, 0, 500, 0},
      {"bottom", SB_BOTTOM, 100, 300, 0, 500, 500},
      {"end scroll moves nothing", SB_ENDSCROLL, 100, 300, 0, 500, -1},
      {"unknown requests move nothing", 42, 100, 300, 0, 500, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScrollTarget(c.request, c.offset, c.page, 10, c.thumb, c.maxScroll), c.expected);
  }
}

}  // namespace
