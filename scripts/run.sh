#!/usr/bin/env bash
# Builds the editor and the customizer and starts the editor:
#   scripts/run.sh [file [line length [line budget]]]
# A build that fails shows its output and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/deps.sh"
rix_need
rix_quiet cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRIX_TESTS=OFF
rix_quiet cmake --build "$here/build/release"
exec "$here/build/release/rix24" "$@"
