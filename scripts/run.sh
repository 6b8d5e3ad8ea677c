#!/usr/bin/env bash
# Builds the updater and runs it; arguments are passed to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" >&2
"$root/scripts/configure-release.sh" "$root/build/release" >/dev/null
log="$root/build/release/build.log"
if ! cmake --build "$root/build/release" --target firmware-updater -j "$(nproc)" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
exec "$root/build/release/Panel/firmware-updater" "$@"
