#!/usr/bin/env bash
# Builds the benchmarks in a release tree configured as every release build
# is (scripts/configure-release.sh) and runs them; each prints its ratio
# against a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/configure-release.sh build/bench -DZEK_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in build/bench/bench/*Benchmark; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
