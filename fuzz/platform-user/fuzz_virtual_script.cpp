// Any bytes as a script and as a VORLIX_SCREEN geometry: parsing either
// must end in a clear answer, never a crash or a runaway allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/virtual/virtual_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  vorlix::VirtualScreen screen(16, 16, 32);
  std::string error;
  bool ok = screen.loadScript(text, error);
  if (!ok && error.empty()) __builtin_trap();
  if (!ok && screen.pendingEvents() != 0) __builtin_trap();  // a bad script schedules nothing
  int w, h, d;
  if (vorlix::ParseScreenGeometry(text, w, h, d) && (w < 1 || h < 1 || w > 16384 || h > 16384)) __builtin_trap();
  return 0;
}
