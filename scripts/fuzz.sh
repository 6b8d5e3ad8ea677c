#!/usr/bin/env bash
# Runs a fuzzing campaign against one reader for a given time:
#
#   scripts/fuzz.sh HARNESS SECONDS [libFuzzer options...]
#
# HARNESS is json (the JSON description reader), xml (the XML description
# reader), png (the PNG decoder), plist (the settings files' reader) or app
# (a whole description built into a window, laid out and painted). The
# harness is built under build/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and with coverage feedback from every library
# of the project, not only from the harness itself.
# The campaign starts from the seed inputs and from what earlier campaigns kept
# in build/fuzz/corpus/HARNESS, and ends after SECONDS or at the first fault;
# the input that caused it is saved as build/fuzz/HARNESS-crash-... (or -leak-,
# -timeout-, -oom-) and the script fails. To keep a fault's input as a seed,
# copy it to fuzz/corpus/HARNESS/.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 json|xml|png|plist|app SECONDS [libFuzzer options...]" >&2
  exit 2
fi
harness=$1
seconds=$2
shift 2
case "$harness" in
  json | xml | png | plist | app) ;;
  *)
    echo "$0: unknown harness '$harness' (json, xml, png, plist or app)" >&2
    exit 2
    ;;
esac

scripts/setup.sh >&2
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DZEK_SANITIZE=address -DZEK_BUILD_TESTS=OFF -DZEK_BUILD_FUZZERS=ON -DZEK_FUZZ_COVERAGE=ON >/dev/null
cmake --build build/fuzz --target "$harness-fuzzer" -j "$(nproc)" >&2

# The seeds go into the campaign's corpus under their content's hash, as
# libFuzzer names the inputs it adds.
corpus=build/fuzz/corpus/$harness
mkdir -p "$corpus"
while IFS= read -r seed; do
  [ -n "$seed" ] || continue
  cp "$seed" "$corpus/$(sha1sum "$seed" | cut -d' ' -f1)"
done <"build/fuzz/fuzz/$harness.seeds"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The options the seed runs use too (fuzz/CMakeLists.txt).
read -r -a options <"build/fuzz/fuzz/$harness.options"
exec "build/fuzz/fuzz/$harness-fuzzer" "${options[@]}" -max_total_time="$seconds" -timeout=25 \
  -dict="build/fuzz/fuzz/$harness.dict" -artifact_prefix="build/fuzz/$harness-" -print_final_stats=1 \
  "$@" "$corpus"
