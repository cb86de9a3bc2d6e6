#!/usr/bin/env bash
# Builds the web player's page template with emscripten: the libraries first
# (scripts/web/deps.sh, kept in BUILD_ROOT/web-deps), then web/ into
# BUILD_ROOT/web, whose bin/vorlix.html vorlix-pack fills with a show.
#   scripts/web/build.sh BUILD_ROOT
set -euo pipefail
. "$(dirname "$0")/../lib/build-root.sh"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc's own JavaScript needs acorn from there

"$top/scripts/web/deps.sh" "$root/web-deps"
emcmake cmake -S "$top/web" -B "$root/web" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DVORLIX_WEB_DEPS="$root/web-deps/install" >/dev/null
cmake --build "$root/web" -j "${WEB_JOBS:-$(nproc)}"
