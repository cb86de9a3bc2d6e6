#!/usr/bin/env bash
# Builds the libraries the web player links for WebAssembly: libjpeg-turbo
# (the version the Linux build decodes with), zlib, libpng and FreeType, from
# Debian's own source packages fetched through apt with a private sources
# list (the machine's apt configuration is left alone), compiled static with
# emscripten. Everything stays under DIR, and a finished build is reused.
#   scripts/web/deps.sh DIR      installs into DIR/install (include/, lib/)
set -euo pipefail
deps=${1:?usage: deps.sh DIR}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/install
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc's own JavaScript needs acorn from there

# Built when the installed emscripten or a library's source version changes.
versions="emscripten=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || true)"
for p in libjpeg62-turbo-dev zlib1g-dev libpng-dev libfreetype-dev; do
  versions+=" $p=$(dpkg-query -W -f='${source:Version}' "$p" 2>/dev/null || true)"
done
stamp=$prefix/.built
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$versions" ]; then exit 0; fi

apt_dir=$deps/apt
mkdir -p "$apt_dir/source"
. "$(dirname "$0")/../lib/private-apt.sh"
private_apt "$apt_dir" deb-src bookworm
apt_opts=("${apt_private[@]}")
# One suite's index that cannot be fetched leaves the others usable.
timeout 600 apt-get "${apt_opts[@]}" -qq update || true

# fetch SOURCE DEV_PACKAGE -> unpacks into $apt_dir/source/SOURCE: the installed
# version when the mirror still has it, else the main suite's (a security
# update listed in the index is not always there to fetch), else any.
fetch() {
  local source=$1 dev=$2 version dir=$apt_dir/source/$1
  version=$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null || true)
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" &&
    { timeout 600 apt-get "${apt_opts[@]}" -qq --download-only source "$source${version:+=$version}" >/dev/null 2>&1 ||
      timeout 600 apt-get "${apt_opts[@]}" -qq --download-only source "$source/bookworm" >/dev/null 2>&1 ||
      timeout 600 apt-get "${apt_opts[@]}" -qq --download-only source "$source" >/dev/null; } &&
    dpkg-source -x --no-check ./*.dsc src >/dev/null)
}

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
jobs=${WEB_JOBS:-$(nproc)}
common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$prefix" -DCMAKE_INSTALL_LIBDIR=lib
  "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_C_FLAGS=-O3)

# build NAME SOURCE_DIR CMAKE_OPTIONS...
build() {
  local name=$1 source=$2; shift 2
  rm -rf "$deps/build-$name"
  emcmake cmake -S "$source" -B "$deps/build-$name" "${generator[@]}" "${common[@]}" "$@" \
    >"$deps/$name-configure.log" 2>&1 || { tail -n 30 "$deps/$name-configure.log" >&2; return 1; }
  cmake --build "$deps/build-$name" -j "$jobs" >"$deps/$name-build.log" 2>&1 ||
    { tail -n 30 "$deps/$name-build.log" >&2; return 1; }
  cmake --install "$deps/build-$name" >"$deps/$name-install.log" 2>&1
  rm -rf "$deps/build-$name"
}

rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include"

fetch zlib zlib1g-dev
# Debian's zlib source leaves out the Windows folder its CMake project lists,
# and the library is a handful of C files: they are compiled directly.
zsrc=$apt_dir/source/zlib/src
mkdir -p "$deps/build-zlib"
printf '%s\n' adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
  trees uncompr zutil |
  xargs -P "$jobs" -I{} emcc -O3 -DZ_HAVE_UNISTD_H -c "$zsrc/{}.c" -o "$deps/build-zlib/{}.o"
emar rcs "$prefix/lib/libz.a" "$deps/build-zlib"/*.o
cp "$zsrc/zlib.h" "$zsrc/zconf.h" "$prefix/include/"
rm -rf "$deps/build-zlib"

fetch libpng1.6 libpng-dev
build png "$apt_dir/source/libpng1.6/src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF "-DZLIB_ROOT=$prefix" -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  "-DZLIB_LIBRARY=$prefix/lib/libz.a" "-DZLIB_INCLUDE_DIR=$prefix/include" -Dld-version-script=OFF

fetch freetype libfreetype-dev
build freetype "$apt_dir/source/freetype/src" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
  "-DZLIB_LIBRARY=$prefix/lib/libz.a" "-DZLIB_INCLUDE_DIR=$prefix/include" \

# libjpeg-turbo's size checks run test programs, which cannot run here: the
# sizes of a 32-bit WebAssembly target are given.
fetch libjpeg-turbo libjpeg62-turbo-dev
jsrc=$apt_dir/source/libjpeg-turbo/src
rm -rf "$deps/build-jpeg"
emcmake cmake -S "$jsrc" -B "$deps/build-jpeg" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-O3 \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF \
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DSIZE_T=4 -DUNSIGNED_LONG=4 -DCMAKE_SYSTEM_PROCESSOR=wasm32 \
  >"$deps/jpeg-configure.log" 2>&1 || { tail -n 30 "$deps/jpeg-configure.log" >&2; exit 1; }
cmake --build "$deps/build-jpeg" -j "$jobs" --target jpeg-static >"$deps/jpeg-build.log" 2>&1 ||
  { tail -n 30 "$deps/jpeg-build.log" >&2; exit 1; }
cp "$deps/build-jpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
cp "$deps/build-jpeg/jconfig.h" "$jsrc/jpeglib.h" "$jsrc/jmorecfg.h" "$jsrc/jerror.h" "$prefix/include/"
rm -rf "$deps/build-jpeg"
echo "$versions" >"$stamp"
