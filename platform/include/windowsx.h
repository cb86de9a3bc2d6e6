// The message-cracking helpers, kept apart from windows.h as on Windows, so
// the same include line serves both builds. Our windows.h already carries
// them; this header only makes the Windows spelling work.
#pragma once

#include "windows.h"
