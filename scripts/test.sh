#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/deps.sh"
rix_need test
jobs=$(nproc)
for kind in normal sanitize; do
  dir="$here/build/test-$kind"
  san=OFF; [ "$kind" = sanitize ] && san=ON
  echo "== $kind build"
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIX_SANITIZE=$san >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $kind tests"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
