# Sourced by the scripts that fetch Debian packages or their sources for a
# build of their own (the static SDL2, the Windows and web libraries, the old
# C library). apt gets a sources list, lists folder and cache under the
# caller's folder, so the machine's own apt configuration is never touched.
#
#   private_apt DIR KIND SUITE [ARCH]
#     KIND: deb (binary packages) or deb-src (source packages)
#     SUITE: bookworm adds bookworm-updates and bookworm-security; any other
#            suite is used alone
#     ARCH: binary packages of another architecture than this machine's
#   sets the array apt_private to the options to give every apt-get call.
private_apt() {
  local dir=$1 kind=$2 suite=$3 arch=${4:-}
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  {
    echo "$kind [signed-by=$keyring] http://deb.debian.org/debian $suite main"
    if [ "$suite" = bookworm ]; then
      echo "$kind [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main"
      echo "$kind [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main"
    fi
  } >"$dir/sources.list"
  apt_private=(-o "Dir::Etc::SourceList=$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache"
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  if [ -n "$arch" ]; then
    apt_private+=(-o "APT::Architecture=$arch" -o "APT::Architectures=$arch" -o Dir::State::Status=/dev/null)
  fi
}
