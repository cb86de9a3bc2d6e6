// Making a show: collect and prepare the pictures, copy the player's image and
// append the payload, all into a temporary file beside the target that is
// renamed into place only when it is complete.
#pragma once

#include "pack_options.h"

// Returns the exit code: 0 on success, 1 on failure (with messages on stderr).
int PackShow(const PackOptions& options);
