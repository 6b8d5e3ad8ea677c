#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them; each prints its ratio
# against a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEK_BUILD_TESTS=OFF -DZEK_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in build/bench/bench/*Benchmark; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
