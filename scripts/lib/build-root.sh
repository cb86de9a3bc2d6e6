# Sourced by the builds of the other players (scripts/windows, scripts/arm64,
# scripts/web), which all take the build folder as their one argument:
# sets top (the repository), root (the build folder, made and absolute) and
# generator (Ninja when there is one).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
root=${1:?usage: $(basename "$0") BUILD_ROOT}
mkdir -p "$root"
root=$(cd "$root" && pwd)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
