// Update regions after invalidating, validating and painting; the erase
// flag; clipping to the update region, around children and by siblings;
// ScrollWindow; and what the virtual screen shows at each depth.
#include "recorder.h"
#include "tests/support/scratch_dir.h"

namespace vorlix::testing {
namespace {

// These tests drive windows through the recorded window procedure and check the result from three
// sides: the pending update region, the messages in the log and the pixels on the virtual screen.
// A handler stored for a window and message answers it, and default processing takes the rest.
// Most tests first call Drain so that the window's initial paint is over, then invalidate a known
// area and let the paint run or hold it back. Pixels come from capture, which is taken again after
// each drawing step that matters.
class Painting : public WindowTest {
 protected:
  Region Update(HWND w) {
    Region r;
    EXPECT_TRUE(WindowUpdateRegion(w, r));
    return r;
  }
  // A WM_PAINT handler filling the whole client area: only what the context
  // lets through changes.
  void PaintWith(HWND w, COLORREF colour, PAINTSTRUCT* seen = nullptr) {
    // Storing under the same window and message replaces the earlier handler, so a test can change
    // colour between two paints. The handler keeps `seen` as a bare pointer, so the structure must
    // live as long as the window can still be painted.
    Handlers()[{w, WM_PAINT}] = [colour, seen](HWND self, UINT, WPARAM, LPARAM) -> LRESULT {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(self, &ps);
      RECT all{0, 0, 10000, 10000};
      HBRUSH brush = CreateSolidBrush(colour);
      FillRect(dc, &all, brush);
      DeleteObject(brush);
      if (seen) *seen = ps;
      EndPaint(self, &ps);
      return 0;
    };
  }
};

// The steps build on each other. Two separate squares give 100 + 100; the third overlaps the first
// by 5 x 5 and adds 75, making 275, where a bounding box would give 3600. Validating the first
// square removes its full 100 and leaves 175. The left and top bounds then move to 5, since what
// remains of the third square still reaches column 5 and row 5.
TEST_F(Painting, UpdateRegionIsAUnionOfRectanglesNotItsBoundingBox) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
  // The first paint validates the window, so the areas below count from an empty region.
  Drain();
  struct Step {
    enum { invalidate, validate } kind;
    RECT rect;
    long long area;  // of the update region afterwards
    RECT bounds;
  } steps[] = {
      {Step::invalidate, {0, 0, 10, 10}, 100, {0, 0, 10, 10}},
      {Step::invalidate, {50, 50, 60, 60}, 200, {0, 0, 60, 60}},
      {Step::invalidate, {5, 5, 15, 15}, 275, {0, 0, 60, 60}},
      {Step::validate, {0, 0, 10, 10}, 175, {5, 5, 60, 60}},
      {Step::invalidate, {190, 90, 400, 400}, 275, {5, 5, 200, 100}},  // cut to the client area
      {Step::validate, {0, 0, 200, 100}, 0, {0, 0, 0, 0}},
  };
  for (const Step& s : steps) {
    if (s.kind == Step::invalidate) InvalidateRect(w, &s.rect, FALSE);
    else ValidateRect(w, &s.rect);
    Region r = Update(w);
    EXPECT_EQ(r.area(), s.area);
    RECT bounds = r.bounds();
    EXPECT_TRUE(EqualRect(&s.bounds, &bounds)) << s.rect.left << "," << s.rect.top;
  }
}

TEST_F(Painting, PaintGivesTheBoundsClipsToTheRegionAndValidates) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  // The first paint turns the whole window black, so a pixel that the later red paint was not
  // allowed to touch still reads zero.
  PaintWith(w, RGB(0, 0, 0));
  Drain();
  PAINTSTRUCT seen{};
  PaintWith(w, RGB(255, 0, 0), &seen);
  RECT a{10, 10, 20, 20}, b{50, 50, 60, 60};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  Drain();
  // No ValidateRect was called: BeginPaint in the handler emptied the region.
  EXPECT_TRUE(Update(w).empty());
  RECT expected{10, 10, 60, 60};
  EXPECT_TRUE(EqualRect(&seen.rcPaint, &expected));
  ScreenPixels p = screen->capture();
  // Captured pixels read 0xRRGGBB, while a COLORREF keeps red in its low byte, so RGB(255, 0, 0)
  // comes back as 0xFF0000.
  EXPECT_EQ(p.at(15, 15), 0xFF0000u);
  EXPECT_EQ(p.at(55, 55), 0xFF0000u);
  EXPECT_EQ(p.at(35, 35), 0x000000u);  // inside the bounds, outside the region
  EXPECT_EQ(p.at(20, 20), 0x000000u);  // right and bottom edges stay out
}

// Default processing fills with the blue class brush and reports the erase as done, so fErase is
// FALSE. A handler returning 0 says nothing was erased: BeginPaint then passes fErase as TRUE and
// the pixel stays black.
TEST_F(Painting, EraseFlagFollowsWhetherTheBackgroundMessageWasHandled) {
  struct Case {
    bool handleErase;  // false: default processing fills with the class brush
    BOOL expectedFErase;
    uint32_t pixel;
  } cases[] = {{false, FALSE, 0x0000FFu}, {true, TRUE, 0x000000u}};
  for (const Case& c : cases) {
    // The window starts hidden because ShowWindow already sends the erase message; both handlers
    // must be in place before that.
    HWND w = Top(WS_POPUP, {0, 0, 50, 50});
    PAINTSTRUCT seen{};
    Handlers()[{w, WM_PAINT}] = [&seen](HWND self, UINT, WPARAM, LPARAM) -> LRESULT {
      BeginPaint(self, &seen);
      EndPaint(self, &seen);
      return 0;
    };
    if (c.handleErase) Handlers()[{w, WM_ERASEBKGND}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    // Showing erases at once; the paint that follows reports how that went.
    Log().clear();
    ShowWindow(w, SW_SHOW);
    EXPECT_EQ(Seen({WM_ERASEBKGND}).size(), 1u);
    Drain();
    EXPECT_EQ(Seen({WM_ERASEBKGND}).size(), 1u) << "the paint does not erase a second time";
    EXPECT_EQ(seen.fErase, c.expectedFErase);
    EXPECT_EQ(screen->capture().at(25, 25), c.pixel);
    // Without erasing no WM_ERASEBKGND comes.
    Log().clear();
    // A null rectangle means the whole client area, and FALSE leaves the erase request unset, so a
    // paint arrives alone.
    InvalidateRect(w, nullptr, FALSE);
    Drain();
    EXPECT_EQ(Seen({WM_ERASEBKGND}).size(), 0u);
    EXPECT_EQ(Seen({WM_PAINT}).size(), 1u);
    // The paint handler refers to this round's `seen`, so the window has to go before the round
    // ends.
    DestroyWindow(w);
  }
}

TEST_F(Painting, ClipChildrenKeepsTheParentOffItsChildren) {
  struct Case {
    DWORD parentStyle;
    uint32_t underChild;
  } cases[] = {{WS_CLIPCHILDREN, 0x00FF00u}, {0, 0x00FF00u}};
  // Without WS_CLIPCHILDREN the parent paints over the child, which then
  // repaints (parent first): both end green; what differs is the order.
  for (const Case& c : cases) {
    HWND parent = Top(WS_POPUP | WS_VISIBLE | c.parentStyle, {0, 0, 100, 100});
    HWND child = Child(parent, WS_VISIBLE, {20, 20, 60, 60});
    PaintWith(parent, RGB(255, 0, 0));
    PaintWith(child, RGB(0, 255, 0));
    Drain();
    ScreenPixels p = screen->capture();
    EXPECT_EQ(p.at(10, 10), 0xFF0000u);
    EXPECT_EQ(p.at(30, 30), c.underChild);
    // The child covers pixels 20 to 59 in each direction, so (60, 60) already belongs to the
    // parent.
    EXPECT_EQ(p.at(60, 60), 0xFF0000u);
    // Repainting only the parent shows what clipping does.
    RECT all{0, 0, 100, 100};
    InvalidateRect(parent, &all, FALSE);
    // Takes the child out of the pending work, so that it cannot repaint itself and hide what the
    // parent did to it.
    ValidateRect(child, nullptr);
    Log().clear();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Removing a WM_PAINT from the queue does not clear the update region behind it. Without
      // validating here, the same paint would come back and the loop would not end.
      if (msg.hwnd == child) ValidateRect(child, nullptr);
      else DispatchMessageA(&msg);
    }
    EXPECT_EQ(screen->capture().at(30, 30), c.parentStyle ? 0x00FF00u : 0xFF0000u);
    DestroyWindow(parent);
  }
}

TEST_F(Painting, ClipSiblingsAndTheParentCutAChild) {
  HWND parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND below = Child(parent, WS_VISIBLE | WS_CLIPSIBLINGS, {0, 0, 50, 50});
  // This child lies above the first where they overlap, from 25 to 50 both ways, and its right
  // edge at 150 reaches 50 pixels beyond the parent.
  HWND above = Child(parent, WS_VISIBLE | WS_CLIPSIBLINGS, {25, 25, 150, 75});
  PaintWith(parent, RGB(0, 0, 0));
  PaintWith(above, RGB(0, 255, 0));
  PaintWith(below, RGB(255, 0, 0));
  Drain();
  // After the first round the overlap could be green merely because the upper child painted last.
  // Repainting the lower one alone shows that clipping protects it.
  InvalidateRect(below, nullptr, FALSE);
  Drain();
  ScreenPixels p = screen->capture();
  EXPECT_EQ(p.at(10, 10), 0xFF0000u);
  EXPECT_EQ(p.at(30, 30), 0x00FF00u);  // the sibling above is not painted over
  EXPECT_EQ(p.at(99, 50), 0x00FF00u);
  // A context from GetDC is not limited to an update region, so only the window and its parent can
  // cut the oversized fill.
  HDC dc = GetDC(above);
  RECT huge{-1000, -1000, 1000, 1000};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &huge, white);
  DeleteObject(white);
  ReleaseDC(above, dc);
  p = screen->capture();
  EXPECT_EQ(p.at(99, 50), 0xFFFFFFu);
  EXPECT_EQ(p.at(99, 80), 0x000000u);  // below the child: outside it
}

// Band 3 covers rows 30 to 39 with red 3 * 20 = 60, or 0x3C. After scrolling up by 20, row 35 is
// found at row 15. A repaint would put band 1 there, with red 20, so no messages are pumped
// between the scroll and the capture.
TEST_F(Painting, ScrollWindowShiftsPixelsAndInvalidatesTheUncoveredStrip) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Handlers()[{w, WM_PAINT}] = [](HWND self, UINT, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(self, &ps);
    for (int band = 0; band < 10; ++band) {  // ten horizontal bands, shades of red
      RECT r{0, band * 10, 100, band * 10 + 10};
      HBRUSH b = CreateSolidBrush(RGB(band * 20, 0, 0));
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    EndPaint(self, &ps);
    return 0;
  };
  Drain();
  EXPECT_EQ(screen->capture().at(50, 35), 0x3C0000u);  // band 3
  ScrollWindow(w, 0, -20, nullptr, nullptr);
  ScreenPixels p = screen->capture();
  EXPECT_EQ(p.at(50, 15), 0x3C0000u);  // band 3 moved up by 20
  Region update;
  WindowUpdateRegion(w, update);
  RECT strip{0, 80, 100, 100};
  // The uncovered strip is 100 wide and 20 high.
  EXPECT_EQ(update.area(), 2000);
  RECT bounds = update.bounds();
  EXPECT_TRUE(EqualRect(&strip, &bounds));
  // A pending update moves with the pixels.
  ValidateRect(w, nullptr);
  RECT pending{0, 50, 10, 60};
  InvalidateRect(w, &pending, FALSE);
  // The pending rectangle moves from columns 0 to 10 to columns 5 to 15, so 14 is in and 15 is
  // out. Columns 0 to 5 are newly uncovered and join the region at full height, while (6, 40) lies
  // in neither part.
  ScrollWindow(w, 5, 0, nullptr, nullptr);
  WindowUpdateRegion(w, update);
  EXPECT_TRUE(update.contains(5, 50));
  EXPECT_TRUE(update.contains(14, 55));
  EXPECT_FALSE(update.contains(15, 55));
  EXPECT_FALSE(update.contains(6, 40));
  EXPECT_TRUE(update.contains(0, 0));  // the uncovered column on the left
}

TEST_F(Painting, UpdateWindowPaintsAtOnce) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  Drain();
  Log().clear();
  InvalidateRect(w, nullptr, TRUE);
  // The paint goes straight to the window procedure, so it is in the log without any pumping.
  UpdateWindow(w);
  EXPECT_EQ(Seen({WM_PAINT}), (std::vector<UINT>{WM_PAINT}));
  UpdateWindow(w);  // nothing pending: nothing sent
  EXPECT_EQ(Seen({WM_PAINT}).size(), 1u);
}

TEST_F(Painting, AWindowThatNeverValidatesCannotStopTheClock) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  // Returning without BeginPaint leaves the region pending, so WM_PAINT is offered again and
  // again. Drain would never return with such a window.
  Handlers()[{w, WM_PAINT}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  // A polling loop as a transition runs it: it must see time move.
  uint64_t start = screen->now();
  int paints = 0;
  // The difference makes sense only because GetTickCount and the screen's now() read the same
  // virtual clock. If repeated paints did not advance it, this loop would run forever.
  while (GetTickCount() - start < 10) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      Sleep(1);
      continue;
    }
    // The peek left the message in place, so GetMessageA finds one and does not block.
    GetMessageA(&msg, nullptr, 0, 0);
    paints += msg.message == WM_PAINT;
    DispatchMessageA(&msg);
  }
  // In 10 ms of virtual time, 5 to 11 paints mean that the clock moves by roughly a millisecond
  // for each repeated paint, neither standing still nor leaping ahead.
  EXPECT_GE(paints, 5);
  EXPECT_LE(paints, 11);
}

// At 16 bits, grey 128 is cut to 16 in the five-bit channels and 32 in the six-bit green. Widening
// repeats the top bits: 16 becomes 128 + 4 = 0x84 and 32 becomes 128 + 2 = 0x82, hence 0x848284.
// Full red survives unchanged.
TEST_F(Painting, EveryDepthShowsTheSameColours) {
  struct Case {
    int depth;
    uint32_t red, grey;
  } cases[] = {{32, 0xFF0000u, 0x808080u}, {24, 0xFF0000u, 0x808080u}, {16, 0xFF0000u, 0x848284u}};
  for (const Case& c : cases) {
    Restart(64, 48, c.depth);
    HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 64, 48});
    Handlers()[{w, WM_PAINT}] = [](HWND self, UINT, WPARAM, LPARAM) -> LRESULT {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(self, &ps);
      RECT left{0, 0, 32, 48}, right{32, 0, 64, 48};
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), grey = CreateSolidBrush(RGB(128, 128, 128));
      FillRect(dc, &left, red);
      FillRect(dc, &right, grey);
      DeleteObject(red);
      DeleteObject(grey);
      EndPaint(self, &ps);
      return 0;
    };
    Drain();
    ScreenPixels p = screen->capture();
    EXPECT_EQ(p.at(5, 5), c.red) << c.depth;
    EXPECT_EQ(p.at(40, 5), c.grey) << c.depth;
    ScratchDir folder;
    const std::string path = folder / ("depth" + std::to_string(c.depth) + ".png");
    EXPECT_TRUE(screen->writePng(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // Must be fatal, as reading from a null file would crash the whole test program.
    ASSERT_NE(f, nullptr);
    unsigned char magic[8] = {};
    EXPECT_EQ(std::fread(magic, 1, 8, f), 8u);
    std::fclose(f);
    // A PNG file starts with one non-text byte, so the letters begin at index 1.
    EXPECT_EQ(magic[1], 'P');
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 64);
  }
}

TEST_F(Painting, EightBitSurfacesShowTheSystemPalette) {
  Restart(32, 32, 8);
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 32, 32});
  Drain();
  HDC dc = GetDC(w);
  RECT all{0, 0, 32, 32};
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(w, dc);
  const PALETTEENTRY* palette = SystemPaletteEntries();
  // Black is expected as whatever colour entry 0 of the system palette holds, rebuilt in the
  // 0xRRGGBB order of captured pixels.
  uint32_t expected = (uint32_t(palette[0].peRed) << 16) | (uint32_t(palette[0].peGreen) << 8) | palette[0].peBlue;
  EXPECT_EQ(screen->capture().at(3, 3), expected);
}

}  // namespace
}  // namespace vorlix::testing

namespace vorlix::testing {
namespace {

TEST_F(Painting, FramesCaptionsAndScrollBarsAreDrawnInsideTheWindow) {
  HWND top = Top(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, {10, 10, 310, 210});
  HWND view = Child(top, WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, {0, 0, 200, 150});
  // With a range of 0 to 999 and a page of 250, the last reachable position is 999 - 250 + 1 =
  // 750, so position 500 puts the thumb two thirds of the way along its travel.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 999, 250, 500, 0};
  SetScrollInfo(view, SB_VERT, &si, TRUE);
  SetScrollInfo(view, SB_HORZ, &si, TRUE);
  Drain();
  ScreenPixels p = screen->capture();
  EXPECT_EQ(p.at(10, 10), 0x606060u);    // the frame
  EXPECT_EQ(p.at(60, 20), 0x28468Cu);    // the caption
  POINT client{0, 0};
  // The view has no border and its bars take space at the right and bottom, so its client origin
  // is also its window corner. Offsets from 200 and 150 therefore count back from the outer edges,
  // into the bars.
  ClientToScreen(view, &client);
  EXPECT_EQ(p.at(client.x + 200 - 8, client.y + 5), 0xBEBEBEu);    // the top arrow box
  EXPECT_EQ(p.at(client.x + 200 - 8, client.y + 20), 0xE6E6E6u);   // the track above the thumb
  EXPECT_EQ(p.at(client.x + 200 - 8, client.y + 75), 0x969696u);   // the thumb, two thirds down
  EXPECT_EQ(p.at(client.x + 200 - 3, client.y + 150 - 3), 0xD2D2D2u);  // the corner box
  EXPECT_EQ(p.at(client.x + 5, client.y + 5), 0x0000FFu);          // the client area, erased
}

}  // namespace
}  // namespace vorlix::testing
