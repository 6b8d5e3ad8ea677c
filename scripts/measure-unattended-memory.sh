#!/usr/bin/env bash
# Peak memory of an unattended update: the real program (release build) runs
# -SILENT against the device simulator, once with a 256 KiB image and once
# with an 8 MiB image, RUNS times each (default 5). Prints each run's peak
# resident set (VmHWM, through /usr/bin/time) and the medians in kB. Run it
# under taskset to pick the cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
"$root/scripts/configure-release.sh" "$root/build/release" >/dev/null
log="$root/build/release/build.log"
if ! cmake --build "$root/build/release" --target firmware-updater -j "$(nproc)" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
exe="$root/build/release/Panel/firmware-updater"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Settings and the single-instance lock of these runs stay in the work folder.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

declare -A medians
for kib in 256 8192; do
  # The name carries version 00.54, newer than the simulated device's 00.53.
  image="$work/VX31_Update_0054_0003.bin"
  head -c $((kib * 1024)) /dev/urandom >"$image"
  peaks=()
  for ((run = 1; run <= runs; ++run)); do
    if ! UPDATER_SIMULATED_DEVICE="mode=update;restart-after-finish=0" /usr/bin/time -o "$work/time" -f %M \
      "$exe" -SILENT -ABSOLUTE_FIRMWARE_FILE_PATH="$image" >/dev/null 2>"$work/stderr"; then
      cat "$work/stderr" >&2
      echo "the unattended update of the ${kib} KiB image failed" >&2
      exit 1
    fi
    peaks+=("$(tail -n 1 "$work/time")")
  done
  medians[$kib]="$(printf '%s\n' "${peaks[@]}" | median)"
  echo "${kib} KiB image: peak resident kB per run: ${peaks[*]}; median ${medians[$kib]}"
done
echo "difference (8 MiB - 256 KiB image): $((medians[8192] - medians[256])) kB"
