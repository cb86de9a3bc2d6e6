#include "processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned ProcessUsableProcessors() {
#ifdef __EMSCRIPTEN__
  return 1;  // a WebAssembly page runs on its one thread
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
  // A mask larger than the fixed set (more than 1024 CPUs) is not worth a
  // dynamic set here: the machine's count is then a fair figure.
  return std::max(1u, std::thread::hardware_concurrency());
#endif
}
