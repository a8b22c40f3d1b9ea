#!/usr/bin/env bash
# Builds the Debian package of both programs, their man pages and the README
# (CPack), and puts it in the directory given (default: the current one):
#   scripts/package.sh [directory]
# Then, as root:
#   apt-get install ./rix24_*.deb     (rix24 and rixset24 in /usr/bin, man rix24)
#   apt-get remove rix24
# A build that fails shows its output and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "${1:-.}" && pwd)
. "$here/scripts/deps.sh"
rix_need package
dir="$here/build/package"
rix_quiet cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRIX_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
rix_quiet cmake --build "$dir"
rm -f "$dir"/rix24_*.deb
(cd "$dir" && rix_quiet cpack -G DEB)
for deb in "$dir"/rix24_*.deb; do
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
