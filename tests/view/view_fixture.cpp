// The virtual-screen fixture shared by the view's windowed tests.
#include "view_fixture.h"

#include "tests/support/parent_window.h"

namespace viewtest {

// Builds the window pair a windowed test draws into and drives its message queue. Open makes the
// screen first, then the parent, then the view inside it; a failed ASSERT returns at once and
// leaves later handles null, which Close accepts. Pump stops when the queue is empty, while
// PumpUntil blocks for messages until its condition holds or time runs out.
void ViewFixture::Open(int width, int height, int depth) {
  screen = &vorlix::UseVirtualScreen(width, height, depth);
  ASSERT_TRUE(DitherInit(6, 6, 6));
  parent = CreateParentWindow("ViewTestParent", DefWindowProcA, width, height);
  ASSERT_NE(parent, nullptr);
  view = CBmpCreate(GetModuleHandleA(nullptr), parent, WS_VISIBLE, kBackground, nullptr);
  ASSERT_NE(view, nullptr);
  MoveWindow(view, 0, 0, width, height, TRUE);
  Pump();
}

void ViewFixture::Close() {
  if (parent) DestroyWindow(parent);
  parent = view = nullptr;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  DitherFree();
}

void ViewFixture::Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  GdiFlush();
}

bool ViewFixture::PumpUntil(const std::function<bool()>& done, uint32_t limitMs) {
  const DWORD start = GetTickCount();
  // A timer guarantees that waiting always ends, even with nothing else due.
  const UINT_PTR guard = SetTimer(parent, 77, 10, nullptr);
  bool reached = done();
  // Unsigned subtraction keeps the elapsed time right even when the tick count wraps past zero.
  while (!reached && GetTickCount() - start <= limitMs) {
    MSG msg;
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    reached = done();
  }
  if (guard) KillTimer(parent, 77);
  Pump();
  return reached;
}

}  // namespace viewtest
