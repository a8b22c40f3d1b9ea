# Sourced by run.sh and test.sh: makes sure the Debian packages the build
# needs are there; installs them when running as root, otherwise prints the
# apt-get line and stops.
rix_need() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v g++ >/dev/null || missing+=(g++)
  [ -e /usr/include/ncursesw/curses.h ] || [ -e /usr/include/curses.h ] || missing+=(libncurses-dev)
  [ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  if [ "${1:-}" = test ]; then
    command -v tmux >/dev/null || missing+=(tmux)
    command -v python3 >/dev/null || missing+=(python3)
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}") >/dev/null || {
      echo "apt-get install failed: ${missing[*]}" >&2; exit 1; }
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}
