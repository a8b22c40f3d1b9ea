#!/usr/bin/env bash
# Builds the editor and the customizer and starts the editor:
#   scripts/run.sh [file [line length [line budget]]]
# A build that fails shows its output and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/deps.sh"
rix_need
log=$(mktemp)
trap 'rm -f "$log"' EXIT
build() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "scripts/run.sh: the build failed" >&2
    exit 1
  fi
}
build cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRIX_TESTS=OFF
build cmake --build "$here/build/release"
rm -f "$log"
trap - EXIT
exec "$here/build/release/rix24" "$@"
