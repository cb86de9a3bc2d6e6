#!/usr/bin/env bash
# Cross-builds the ARM64 Linux player with Debian's aarch64 compilers, portable
# as this machine's player is: libjpeg-turbo (with its NEON code), FreeType,
# libpng, zlib and brotli from the static libraries of Debian 12's arm64 -dev
# packages, SDL2 built static from Debian's source (scripts/sdl-static), the
# link against Debian 11's C library (scripts/glibc-sysroot). The arm64
# packages are unpacked, not installed, into a root of their own
# (scripts/debian-root), which the compilers take headers and libraries from;
# it and SDL2 are made once and kept in the build folder.
#   scripts/arm64/build.sh BUILD_ROOT   (the player goes to BUILD_ROOT/arm64/bin/vorlix)
set -euo pipefail
. "$(dirname "$0")/../lib/build-root.sh"

deps=$root/arm64-deps
sysroot=$deps/root
# What the player links (the static libraries) and compiles against
# (fontconfig's and GStreamer's headers), and what SDL2's video back ends are
# built against (they are loaded at run time).
packages=(libjpeg62-turbo-dev libfreetype-dev libpng-dev zlib1g-dev libbrotli-dev
  libfontconfig-dev libgstreamer1.0-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev libxss-dev libxkbcommon-dev
  libwayland-dev libdecor-0-dev libegl-dev libgl-dev libgles-dev libdbus-1-dev libibus-1.0-dev)
"$top/scripts/debian-root" --arch=arm64 "$sysroot" "${packages[@]}"

toolchain=$deps/toolchain.cmake
cat >"$toolchain.new" <<CMAKE
# Written by scripts/arm64/build.sh: Debian's aarch64 compilers, with the arm64
# packages under $sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "$sysroot")
set(CMAKE_FIND_ROOT_PATH "$sysroot")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "$sysroot/usr/lib/aarch64-linux-gnu/pkgconfig:$sysroot/usr/share/pkgconfig:$sysroot/opt/vorlix/sdl2/install/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "$sysroot")
CMAKE
if cmp -s "$toolchain.new" "$toolchain"; then rm "$toolchain.new"; else mv "$toolchain.new" "$toolchain"; fi

# SDL2 lives inside the root, so that pkg-config hands its paths on as they are.
SDL_JOBS=${SDL_JOBS:-$(nproc)} "$top/scripts/sdl-static" "$sysroot/opt/vorlix/sdl2" "$toolchain"
cmake -S "$top" -B "$root/arm64" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVORLIX_DEPS_DIR="$sysroot/opt/vorlix" >/dev/null
cmake --build "$root/arm64" -j "$(nproc)" --target vorlix
