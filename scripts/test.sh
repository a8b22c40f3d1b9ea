#!/usr/bin/env bash
# Builds and runs every test twice: with g++ (a normal build) and with
# clang under AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are
# errors in both. Both must pass.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/deps.sh"
rix_need test
jobs=$(nproc)
for kind in gcc clang-sanitize; do
  dir="$here/build/test-$kind"
  case $kind in
    gcc) cxx=g++ san=OFF bench=ON ;;       # the benchmarks are built (not run) so that they keep building
    clang-sanitize) cxx=clang++ san=ON bench=OFF ;;
  esac
  echo "== $kind build"
  CXX=$cxx cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRIX_SANITIZE=$san -DRIX_BENCHMARKS=$bench -DRIX_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $kind tests"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
