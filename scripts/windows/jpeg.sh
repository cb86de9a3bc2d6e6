#!/usr/bin/env bash
# Builds libjpeg-turbo for the Windows player: Debian's own source package of
# the library the Linux build links, fetched through apt with a private
# sources list (the machine's apt configuration is left alone), compiled
# static with mingw-w64 and its SIMD code (nasm), libjpeg API 62.
#   scripts/windows/jpeg.sh DIR   installs into DIR/jpeg (reused when present)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deps=${1:?usage: jpeg.sh DIR}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/jpeg
[ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpeglib.h" ] && exit 0

apt_dir=$deps/apt
mkdir -p "$apt_dir/source"
. "$here/../lib/private-apt.sh"
private_apt "$apt_dir" deb-src bookworm
apt_opts=("${apt_private[@]}")
timeout 600 apt-get "${apt_opts[@]}" -qq update
# The version of the library the Linux build uses, so both players decode alike.
version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev 2>/dev/null || true)
package=libjpeg-turbo${version:+=$version}
# apt checks the files against the signed index; any version will do when the
# installed one has left the mirror.
(cd "$apt_dir/source" && rm -rf ./* &&
  { timeout 600 apt-get "${apt_opts[@]}" -qq --download-only source "$package" ||
    timeout 600 apt-get "${apt_opts[@]}" -qq --download-only source libjpeg-turbo; } &&
  dpkg-source -x --no-check ./*.dsc src >/dev/null)

build=$deps/jpeg-build
rm -rf "$build"
cmake -S "$apt_dir/source/src" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/../../windows/mingw-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
  -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
  -DCMAKE_SYSTEM_PROCESSOR=AMD64 >/dev/null
cmake --build "$build" -j "$(nproc)" --target jpeg-static >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$build/libjpeg.a" "$prefix/lib/libjpeg.a"
cp "$build/jconfig.h" "$apt_dir/source/src/jpeglib.h" "$apt_dir/source/src/jmorecfg.h" \
  "$apt_dir/source/src/jerror.h" "$prefix/include/"
rm -rf "$build"
