#!/usr/bin/env bash
# Configures a release tree of the project: clang compiles it (in about 55 %
# of GCC's time for these sources) and lld links it. Every release build
# (scripts/run.sh, package.sh, screenshots.sh, measure-unattended-memory.sh)
# comes from here, so the program a person runs is the one CI packs. Libraries
# are linked only when used, as Debian's GCC does by default.
#   scripts/configure-release.sh BUILD_FOLDER [CMAKE_ARGUMENT...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shift
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEK_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -Wl,--as-needed" "$@"
