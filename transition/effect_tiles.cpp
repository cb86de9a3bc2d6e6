// Family 7, tiles: the union rectangle is covered by 40 x 40 tiles revealed
// one after another, by rows or by columns. One step draws the tiles whose
// share of the progress has come since the previous step. Each tile clears
// the background bands around the frame out to the tile's far corner (the
// bands start at the client origin, as the view's own painting does) and
// copies a whole 40 x 40 block from the tile's part of the frame; the block
// is not cut down to the tile, so near the frame's left and top edges it
// also draws part of the next tile.
#include <algorithm>

#include "transition/effect_ops.h"
#include "transition/effects.h"
#include "view/paint.h"

namespace {

constexpr int kTile = 40;

void DrawTile(const TransitionFrame* f, int column, int row) {
  const RECT tile{f->unionLeft + kTile * column, f->unionTop + kTile * row, f->unionLeft + kTile * column + kTile,
                  f->unionTop + kTile * row + kTile};
  const RECT picture{f->x, f->y, f->x + f->w, f->y + f->h};
  FillAroundPicture(f->windowDc, tile, picture, f->backgroundColour);
  const RECT inside{std::max(tile.left, picture.left), std::max(tile.top, picture.top),
                    std::min(tile.right, picture.right), std::min(tile.bottom, picture.bottom)};
  if (inside.right > inside.left && inside.bottom > inside.top)
    EffectCopy(f, inside.left, inside.top, kTile, kTile, inside.left - f->x, inside.top - f->y);
}

void TilesStep(const TransitionFrame* f, int p, bool byColumns) {
  const int columns = (f->unionRight - f->unionLeft + kTile) / kTile;
  const int rows = (f->unionBottom - f->unionTop + kTile) / kTile;
  const int count = columns * rows;
  if (count <= 0) return;
  const int last = count * (p + 1) / 99;
  for (int t = count * f->previousProgress / 99; t < last; ++t) {
    if (byColumns)
      DrawTile(f, t / rows, t % rows);
    else
      DrawTile(f, t % columns, t / columns);
  }
}

}  // namespace

void TilesRowsStep(TransitionFrame* f, int p) { TilesStep(f, p, false); }

void TilesColumnsStep(TransitionFrame* f, int p) { TilesStep(f, p, true); }
