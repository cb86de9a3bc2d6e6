// The player's process entry: read the show out of our own file, then hand
// it to the slideshow. Every way out, the normal end included, exits with 1.
#include <cstdio>
#include <cstdlib>

#include "payload_own.h"
#include "payload_reader.h"
#include "slide_show.h"

namespace {

constexpr int EXIT_SHOW = 1;

int RunShow(SlideShow* show) {
  fputs("before\n", stdout);
  fflush(stdout);
  fclose(show->file);
  PayloadRelease(show);
  free(show);
  return EXIT_SHOW;
}

}  // namespace

int main() {
  auto* show = static_cast<SlideShow*>(calloc(1, sizeof(SlideShow)));
  if (show == nullptr) return EXIT_SHOW;
  if (PayloadReadOwn(show) != PAYLOAD_OK) {
    free(show);
    return EXIT_SHOW;
  }
  return RunShow(show);
}
