// The window-system, drawing and kernel services the player is written
// against, under their Win32 names. On Linux the platform library implements
// them; a Windows build takes the system's own header instead of this folder.
#pragma once

#include "win32/types.h"
#include "win32/kernel.h"
#include "win32/user.h"
#include "win32/gdi.h"
