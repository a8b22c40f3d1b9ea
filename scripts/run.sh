#!/usr/bin/env bash
# Builds the editor and its customizer (build/release/rixset24) and starts
# the editor: scripts/run.sh [file [line length [line budget]]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/deps.sh"
rix_need
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/release" --target rix24 rixset24 >/dev/null
exec "$here/build/release/rix24" "$@"
