#!/usr/bin/env bash
# Renders the updater's window in its main states on a display of its own
# (Xvfb), with the device simulator in place of the device, and writes each
# picture to docs/screenshots/<state>.png: no-device, ready, updating,
# succeeded and failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/screenshots"
build="$root/build/release"

"$root/scripts/setup.sh" >&2
if [ ! -f "$build/build.ninja" ]; then
  "$root/scripts/configure-release.sh" "$build" >/dev/null
fi
log="$build/screenshots-build.log"
if ! cmake --build "$build" --target firmware-updater screenshot -j "$(nproc)" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
updater="$build/Panel/firmware-updater"
screenshot="$build/Tools/Screenshot/screenshot"

work="$(mktemp -d)"
xvfb_pid=""
updater_pid=""
cleanup() {
  if [ -n "$updater_pid" ]; then
    kill -TERM "$updater_pid" 2>/dev/null || true
    wait "$updater_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes its display number to the descriptor once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  if grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if ! grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
display=":$(head -n 1 "$work/display")"

# Any image will do: the simulated device takes every byte, and a file
# without a version in its name holds the default version, 00.53.
image="$work/firmware.bin"
head -c 1000 /dev/zero >"$image"

# shoot STATE DEVICE DELAY_MS [OPTION...]: starts the updater with the
# simulator set to DEVICE, waits DELAY_MS after its window shows and until
# the picture settles, writes it, and ends the updater. Each run has its own
# runtime and settings folders, so no run meets another or the user's.
shoot() {
  local state="$1" device="$2" delay="$3"
  shift 3
  local run="$work/$state"
  mkdir -p "$run/config"
  mkdir -m 0700 "$run/runtime"
  env -u WAYLAND_DISPLAY DISPLAY="$display" SDL_VIDEODRIVER=x11 LC_ALL=en_US.UTF-8 \
    XDG_RUNTIME_DIR="$run/runtime" XDG_CONFIG_HOME="$run/config" UPDATER_SIMULATED_DEVICE="$device" \
    "$updater" "$@" >"$run/updater.log" 2>&1 &
  updater_pid=$!
  if ! DISPLAY="$display" "$screenshot" --delay "$delay" "$out/$state.png"; then
    echo "no picture of the state \"$state\"; the updater's output:" >&2
    cat "$run/updater.log" >&2
    exit 1
  fi
  kill -TERM "$updater_pid" 2>/dev/null || true
  wait "$updater_pid" 2>/dev/null || true
  updater_pid=""
  echo "$out/$state.png"
}

mkdir -p "$out"
file="-ABSOLUTE_FIRMWARE_FILE_PATH=$image"
shoot no-device "mode=absent" 500 "$file"
# The device runs 00.52 and the file holds 00.53: an update can be made.
shoot ready "mode=normal;version=5.2" 500 "$file"
# About 70 replies at 400 ms each: the upload lasts near half a minute, and
# the picture is taken a little before half-way.
shoot updating "mode=update;latency=400" 12000 "$file" -START_UPDATE_AUTOMATICALLY
shoot succeeded "mode=update" 2000 "$file" -START_UPDATE_AUTOMATICALLY
shoot failed "mode=update;fault=vanish@3" 2000 "$file" -START_UPDATE_AUTOMATICALLY
