#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the local runs need; skips what is present.
# With --fuzz, also what scripts/fuzz needs (clang and its libFuzzer and sanitizer runtimes).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-multimedia-dev libqt6opengl6-dev
  libcurl4-openssl-dev libssl-dev libplist-dev libsqlite3-dev sqlite3 libxcb1-dev
  libspdlog-dev libzxing-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-wqy-microhei fonts-dejavu-core xvfb xauth openssl
  fonts-dejavu-extra  # the light, oblique and condensed faces the app's thin and slanted fonts are drawn in
  xdotool imagemagick xclip  # the real-window tests drive the app on Xvfb, take screenshots, copy text
  x11-xserver-utils  # xmodmap: the real-window tests bind the characters they type to keys of their own
  locales  # the sources localedef compiles for the decimal-comma locale test
  dbus-daemon  # the private session bus of the desktop-notification test
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
