// The place facts of the Windows build: Windows has everything asked about.
#include "place_facts.h"

bool PlaceHasThreads() { return true; }

bool PlaceOpenScreen() { return true; }
