#!/usr/bin/env bash
# Builds and runs the whole test suite: every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang, together with the fuzz
# harnesses over their seed inputs, while the Debian package is built
# (scripts/package.sh); then the package's test (it validates, unpacks, runs
# and installs the package); then the concurrency tests (threads,
# notifications, devices, MIDI) again under ThreadSanitizer, built with GCC.
# After the ASan build, each source that it compiled in a batch is checked to
# compile alone (scripts/check-compile-alone.py).
# Any failure, data race or leak makes it fail. Each stage prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage prints its wall time and the processor time (user and system)
# its finished processes took: its work, which other load on the machine
# changes less than the wall time.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# Sets cpu_now to the processor time of the finished child processes, in
# seconds (times in this shell, not in a subshell, which has no children).
read_cpu() {
  times >"$times_file"
  cpu_now=$(awk 'NR == 2 { split($1 " " $2, t, /[ms ]+/); printf "%.0f\n", t[1] * 60 + t[2] + t[3] * 60 + t[4] }' "$times_file")
}
started=$(date +%s)
stage_start=$started
stage_cpu=0
stage() {
  local now
  now=$(date +%s)
  read_cpu
  if [ -n "${stage_name:-}" ]; then
    echo "-- ${stage_name}: $((now - stage_start)) s (processor time $((cpu_now - stage_cpu)) s)"
  fi
  stage_name="$1"
  stage_start=$now
  stage_cpu=$cpu_now
  if [ -n "$1" ]; then
    echo "== $1"
  fi
}

stage "Packages"
scripts/setup.sh

stage "Format"
scripts/check-format.sh

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
# Sanitizer reports need file and line, not variables: line tables suffice.
# Each library and test program compiles as one batch (unity build), which
# saves reading the same headers and compiling the same templates for every
# source of a clean tree.
# The compilers spend much of their time translating addresses of their large
# heaps: glibc's malloc backs them with huge pages when asked, which takes
# about a fifth off a compile where the kernel allows it (and changes
# nothing where it does not).
compile=(env GLIBC_TUNABLES=glibc.malloc.hugetlb=1)
common=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DZEK_UNITY_BUILD=ON)

stage "Build with AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
# lld links the sanitizer programs in a fraction of the time GNU ld takes.
# The programs are linked at a fixed address (not position-independent): a
# position-independent one carries a relocation for every address in its
# sanitizer-instrumented data, which the linker writes and every start of the
# program applies again.
cmake -S . -B build/asan-clang "${common[@]}" -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -no-pie" -DZEK_SANITIZE=address -DZEK_BUILD_BENCHMARKS=ON -DZEK_BUILD_FUZZERS=ON \
  -DZEK_PACKAGE_FOLDER="$PWD/build/package" >/dev/null
"${compile[@]}" cmake --build build/asan-clang -j "$jobs"

stage "Each source of a batch compiled alone (syntax only)"
# A batch hides a name that a source uses without bringing it in, when
# another source of the batch does; a tree without batches then fails to
# build.
"${compile[@]}" scripts/check-compile-alone.py build/asan-clang "$jobs"

stage "Tests and fuzz seed inputs (ASan + UBSan), the Debian package built meanwhile"
# Most of these tests wait for simulated devices' replies and time-outs, so
# twice as many run at once as there are cores, and the release build of the
# package takes the time they leave.
"${compile[@]}" scripts/package.sh build/package >build/package.log 2>&1 &
package=$!
ctest --test-dir build/asan-clang --output-on-failure --test-output-size-failed 4000000 -j "$((2 * jobs))" -LE package
if ! wait "$package"; then
  cat build/package.log
  echo "scripts/package.sh failed" >&2
  exit 1
fi

stage "Debian package test"
ctest --test-dir build/asan-clang --output-on-failure --test-output-size-failed 4000000 -L package

# The program and the skin editor are built (release, clang) for the package
# above, so this tree builds only what the concurrency tests need, with the
# other compiler.
stage "Build the concurrency tests with ThreadSanitizer (GCC)"
# gold (binutils) links faster than GNU ld.
cmake -S . -B build/tsan "${common[@]}" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold -DZEK_SANITIZE=thread >/dev/null
"${compile[@]}" cmake --build build/tsan -j "$jobs" --target concurrency-tests

stage "Concurrency tests (TSan)"
ctest --test-dir build/tsan --output-on-failure --test-output-size-failed 4000000 -j "$jobs" -L concurrency

stage ""
echo "== Done in $(($(date +%s) - started)) s (processor time $cpu_now s)"
