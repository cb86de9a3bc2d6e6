// The fixture shared by the transition tests.
#include "transition_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "display/cube_palette.h"
#include "tests/support/parent_window.h"

namespace transitiontest {

namespace {

// Kept at namespace scope because ParentProc, a plain window procedure, has no fixture object to
// reach. Open empties it, so keys from an earlier window do not count.
std::vector<UINT> g_parentKeys;
std::function<void()> g_probe;
constexpr UINT_PTR kProbeTimer = 5;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Reports the background as erased, leaving all of the parent's painting to WM_PAINT.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(kOutside);
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kProbeTimer && g_probe) {
        // StopProbe empties g_probe, which would destroy the callable while it is still running;
        // the copy keeps its captures alive until it returns.
        std::function<void()> probe = g_probe;  // the probe may stop itself
        probe();
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      g_parentKeys.push_back(message);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

std::vector<UINT>& ParentKeys() { return g_parentKeys; }

Pattern Checks(COLORREF a, COLORREF b) {
  // Pixel (8,0) gives 1 + 0, odd, so b; (8,8) gives 1 + 1, even, so a.
  return [a, b](int x, int y) { return ((x / 8 + y / 8) % 2) ? b : a; };
}

COLORREF Shown::at(int screenX, int screenY) const {
  if (screenX < kViewRect.left || screenX >= kViewRect.right || screenY < kViewRect.top ||
      screenY >= kViewRect.bottom)
    return kOutside;
  // Negative when the picture is smaller than the client: width 400 in 560 gives -80, so the
  // picture starts 80 pixels inside the view, at screen x 120. A picture of width 0 yields
  // background everywhere in the view.
  const int scrollX = (width - kClientWidth) / 2, scrollY = (height - kClientHeight) / 2;
  const int px = screenX - kViewRect.left + scrollX, py = screenY - kViewRect.top + scrollY;
  if (px < 0 || py < 0 || px >= width || py >= height) return kBackground;
  return colour(px, py);
}

void TransitionFixture::Open(int depth) {
  screen = &vorlix::UseVirtualScreen(kScreenWidth, kScreenHeight, depth);
  ASSERT_TRUE(DitherInit(6, 6, 6));
  g_parentKeys.clear();
  // WS_CLIPCHILDREN keeps the parent's own fill from painting over the view.
  parent = CreateParentWindow("TransitionTestParent", ParentProc, kScreenWidth, kScreenHeight,
                              WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  ASSERT_NE(parent, nullptr);
  view = CBmpCreate(GetModuleHandleA(nullptr), parent, WS_VISIBLE, kBackground, nullptr);
  ASSERT_NE(view, nullptr);
  MoveWindow(view, kViewRect.left, kViewRect.top, kClientWidth, kClientHeight, TRUE);
  CBmpSetFitMode(view, FitLarger);
  // Keyboard input goes to the focused window, so ParentProc can record it.
  SetFocus(parent);
  Pump();
}

// May run twice, by a test and again by TearDown: the null checks make the second run do nothing
// but drain the queue. The probe stops first, while its timer's window still exists.
void TransitionFixture::Close() {
  StopProbe();
  if (parent && IsWindow(parent)) DestroyWindow(parent);
  parent = view = nullptr;
  MSG msg;
  // Leftover messages are discarded undispatched, so none carries over to the next Open.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  if (screen) DitherFree();
  screen = nullptr;
}

void TransitionFixture::Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  GdiFlush();
}

std::string TransitionFixture::Differences(const vorlix::ScreenPixels& pixels, const Shown& expected,
                                           int limit) const {
  std::string out;
  int count = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const COLORREF got = Pixel(pixels, x, y), want = expected.at(x, y);
      if (got == want) continue;
      // Counts every difference but lists only the first ones: with limit 5 and 12 differing
      // pixels, five entries and "12 pixels differ". An empty result means a match.
      if (count++ < limit) {
        char line[96];
        std::snprintf(line, sizeof line, "(%d,%d) %06X want %06X; ", x, y, unsigned(got), unsigned(want));
        out += line;
      }
    }
  if (count > limit) out += std::to_string(count) + " pixels differ";
  return out;
}

// The timer fires only while something dispatches messages. Starting again replaces the previous
// probe and interval, since the timer id is the same.
void TransitionFixture::StartProbe(uint32_t intervalMs, std::function<void()> probe) {
  g_probe = std::move(probe);
  SetTimer(parent, kProbeTimer, intervalMs, nullptr);
}

void TransitionFixture::StopProbe() {
  if (g_probe && parent && IsWindow(parent)) KillTimer(parent, kProbeTimer);
  g_probe = nullptr;
}

}  // namespace transitiontest
