# Sourced by scripts/test: starts an X server for the tests of the real-screen
# backend on a free display number, and stops it by its process id on exit.
# Without Xvfb those tests skip themselves.
start_display_server() {
  command -v Xvfb >/dev/null || return 0
  local n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  VORLIX_XVFB_PID=$!
  trap 'kill "$VORLIX_XVFB_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export VORLIX_TEST_DISPLAY=":$n"
}
