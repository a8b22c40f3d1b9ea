# Sourced by run.sh, test.sh and package.sh: makes sure the Debian packages the build
# needs are there; installs them when running as root, otherwise prints the
# apt-get line and stops. "rix_need" is what building and running the
# programs needs; "rix_need test" adds the test tools (GoogleTest, clang for
# the second compiler, tmux and Python for the end-to-end tests), "rix_need
# package" the tools CPack uses for a Debian package.
rix_need() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v g++ >/dev/null || missing+=(g++)
  command -v pkg-config >/dev/null || missing+=(pkg-config)
  pkg-config --exists tinfo 2>/dev/null || missing+=(libncurses-dev)
  if [ "${1:-}" = package ]; then
    command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
    command -v file >/dev/null || missing+=(file)
  fi
  if [ "${1:-}" = test ]; then
    [ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    command -v clang++ >/dev/null || missing+=(clang)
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

# Runs one build step quietly: its output is shown only when it fails, and
# then the calling script stops.
rix_quiet() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "$(basename "$0"): the build failed" >&2
    exit 1
  fi
  rm -f "$log"
}
