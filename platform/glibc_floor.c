/* The static C++ runtime refers to arc4random, which glibc has only from
 * 2.36 on, for std::random_device; the player never makes one. Defined here,
 * that reference binds to this copy instead of the C library's, and the
 * player starts on glibc 2.35 as well (the newest other symbol version it
 * asks for). It reads the kernel's random source, as glibc's own does. */
#include <stdint.h>
#include <sys/random.h>

uint32_t arc4random(void) {
  uint32_t value = 0;
  for (int attempt = 0; attempt < 8; ++attempt)
    if (getrandom(&value, sizeof value, 0) == (ssize_t)sizeof value) break;
  return value;
}
