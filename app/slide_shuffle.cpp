// The shuffled order. Each entry in turn draws a position and takes the
// first free one at or after it, wrapping to the start; so the order is a
// permutation whatever the draws. When the order is rebuilt at a wrap, the
// first entry's draw is moved one on if it equals the entry on screen (the
// comparison is between a position and an entry index, as it always was:
// shows depend on the orders it yields). That alone can still put the entry
// where it is shown next, which would show it twice in a row: going forward
// past the end the next place is the first, going back past the start it is
// the last. A rebuilt order that holds the entry on screen in that place
// swaps it with its neighbour instead. The draws, and so every first order
// and the generator's sequence, stay as they were.
#include "slide_shuffle.h"

#include <cstdlib>

#include "slide_random.h"

namespace {

// The first free position at or after `start`, else the first free one.
int32_t FreePosition(const int32_t* order, int32_t count, int32_t start) {
  for (int32_t p = start; p < count; ++p)
    if (order[p] < 0) return p;
  for (int32_t p = 0; p < count; ++p)
    if (order[p] < 0) return p;
  return 0;  // unreachable: there are as many positions as entries
}

}  // namespace

void SlideShuffle(SlideShow* show, int32_t shownNext) {
  const int32_t count = show->entryCount;
  int32_t onScreen = -1;
  if ((show->flags & SHOW_SHUFFLE) && count > 0) {
    if (show->order)
      onScreen = show->current;
    else
      show->order = static_cast<int32_t*>(calloc(size_t(count), sizeof(int32_t)));
  }
  if (!show->order) return;
  for (int32_t p = 0; p < count; ++p) show->order[p] = -1;
  for (int32_t e = 0; e < count; ++e) {
    int32_t j = SlideRand() % count;
    if (e == 0 && j == onScreen) j = (j + 1) % count;
    show->order[FreePosition(show->order, count, j)] = e;
  }
  if (onScreen >= 0 && count >= 2 && shownNext >= 0 && shownNext < count && show->order[shownNext] == onScreen) {
    const int32_t neighbour = shownNext == 0 ? 1 : shownNext - 1;
    show->order[shownNext] = show->order[neighbour];
    show->order[neighbour] = onScreen;
  }
  show->orderPos = 0;
}
