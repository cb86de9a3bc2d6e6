#!/usr/bin/env bash
# Builds the Windows player and our Win32 test programs with mingw-w64, and
# makes the Wine prefix the Wine tests run in. libjpeg and the prefix are
# made once and kept in the build folder.
#   scripts/windows/build.sh BUILD_ROOT   (the Windows build goes to BUILD_ROOT/windows)
set -euo pipefail
. "$(dirname "$0")/../lib/build-root.sh"

"$top/scripts/windows/jpeg.sh" "$root/windows-deps"
cmake -S "$top/windows" -B "$root/windows" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$top/windows/mingw-toolchain.cmake" \
  -DVORLIX_WINDOWS_JPEG="$root/windows-deps/jpeg" >/dev/null
cmake --build "$root/windows" -j "$(nproc)"

# A private prefix, made without the Mono and Gecko installers' prompts.
prefix=$root/windows/wine-prefix
if [ ! -f "$prefix/system.reg" ] && command -v wine >/dev/null; then
  WINEPREFIX=$prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all DISPLAY=${VORLIX_TEST_DISPLAY:-} \
    timeout 180 wine wineboot -i >/dev/null 2>&1 || echo "windows: the Wine prefix could not be made"
  WINEPREFIX=$prefix timeout 30 wineserver -w 2>/dev/null || true
fi
