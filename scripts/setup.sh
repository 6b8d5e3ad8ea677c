#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks, the fuzz
# harnesses, the format check and the Debian package's build and checks need.
# Idempotent: only missing packages are installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  clang-19 libclang-rt-19-dev clang-format-19 lld-19
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libexpat1-dev
  libudev-dev libasound2-dev umockdev libumockdev-dev
  libpng-dev libcairo2-dev libpango1.0-dev libfontconfig-dev libfreetype-dev
  libsdl2-dev
  libgl-dev libegl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core fonts-liberation2 fonts-droid-fallback fonts-nanum
  xvfb libx11-dev libxext-dev libxtst-dev libxdamage-dev xclip openbox twm x11-xkb-utils zenity
  libsystemd-dev dbus-daemon python3 python3-dbusmock locales
  dpkg-dev desktop-file-utils appstream lintian man-db
)

# One query for all of them (a query costs a noticeable fraction of a
# second); a package dpkg does not know is left out of its answer.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then
    installed[$name]=1
  fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Number fields are tested in a locale that writes a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
