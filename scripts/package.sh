#!/usr/bin/env bash
# Builds the Debian package of the updater: a release build installed under
# /usr, packed by CPack. Prints the package's path on standard output.
#   scripts/package.sh [BUILD_FOLDER]   (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${1:-build/package}")"

# Only the program, the skin editor tool and what is installed with them are
# built (cpack then installs without building everything), each library in one
# batch (unity build): that takes about 28 % off the release build's processor
# time against batches of eight (cmake/ZEKBuild.cmake).
scripts/configure-release.sh "$build" -DCMAKE_INSTALL_PREFIX=/usr -DZEK_BUILD_BENCHMARKS=OFF \
  -DZEK_BUILD_FUZZERS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DZEK_UNITY_BUILD=ON >&2
cmake --build "$build" -j "$(nproc)" --target firmware-updater skin-editor >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/*.deb
