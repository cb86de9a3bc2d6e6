// Kiosk shows; see the header.
#include "slide_kiosk.h"

#include "slide_change.h"
#include "view/cbmp.h"

namespace {

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The modifiers held now, as KEYS_ bits. Alt also counts when the message
// says it was down (bit 29), as it does for a system key.
uint32_t HeldModifiers(LPARAM lParam) {
  uint32_t held = 0;
  if (Held(VK_CONTROL)) held |= KEYS_CONTROL;
  if (Held(VK_MENU) || (lParam & (LPARAM(1) << 29))) held |= KEYS_ALT;
  if (Held(VK_SHIFT)) held |= KEYS_SHIFT;
  return held;
}

}  // namespace

bool SlideIsKiosk(const SlideShow* show) { return (show->extension.flags & EXTENSION_KIOSK) != 0; }

uint32_t SlideKioskExit(const SlideShow* show) {
  return show->extension.kioskExit != 0 ? show->extension.kioskExit : KEYS_KIOSK_EXIT;
}

void SlideKioskStart(SlideShow* show) {
  if (!SlideIsKiosk(show)) return;
  show->flags |= SHOW_AUTO_ADVANCE | SHOW_LOOP;
  CBmpSetTransitionInput(show->view, 0);
  ShowCursor(FALSE);
}

void SlideKioskStop(SlideShow* show) {
  if (SlideIsKiosk(show)) ShowCursor(TRUE);
}

void SlideKioskKey(HWND window, SlideShow* show, WPARAM key, LPARAM lParam) {
  const uint32_t exit = SlideKioskExit(show);
  if ((key & 0xFF) != (exit & 0xFF) || HeldModifiers(lParam) != (exit & ~uint32_t(0xFF))) return;
  CBmpEndTransition(show->view);
  SlideEnd(window);
}
