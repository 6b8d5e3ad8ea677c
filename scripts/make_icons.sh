#!/usr/bin/env bash
# Renders the program's icon (Panel/Install/icon.svg) into the PNG sizes the
# desktop's icon theme and the window take: Panel/Install/Icons/N.png, N x N
# pixels. Run it after changing the SVG and commit what it writes. Needs
# rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v rsvg-convert >/dev/null; then
  echo "make_icons.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
  exit 1
fi
mkdir -p Panel/Install/Icons
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --output "Panel/Install/Icons/$size.png" Panel/Install/icon.svg
done
