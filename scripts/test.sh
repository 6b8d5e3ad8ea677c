#!/usr/bin/env bash
# Builds and runs the whole test suite: every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the concurrency tests again under
# ThreadSanitizer. Any failure, data race or leak makes it fail.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"

echo "== Build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEK_SANITIZE=address -DZEK_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/asan -j "$jobs"
echo "== Tests (ASan + UBSan)"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== Build with ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEK_SANITIZE=thread >/dev/null
cmake --build build/tsan -j "$jobs"
echo "== Concurrency tests (TSan)"
ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L concurrency
