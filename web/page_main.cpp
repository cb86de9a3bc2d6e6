// The page's entry: the player's own main, then the end of the program with
// its code. The player's main returns only after its waits have yielded to
// the browser many times; those waits count as work still running, so the
// end is forced, and the runtime tells the page (which shows its end screen).
#include <emscripten.h>

int VorlixPlayerMain();

int main() { emscripten_force_exit(VorlixPlayerMain()); }
