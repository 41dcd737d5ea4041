#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Gridwren need.
# Only missing packages are installed, so a second run returns at once. With --fuzz it also
# installs clang and its libFuzzer runtime, which only `make fuzz` needs.
# breeze-icon-theme and Qt's SVG plugins (libqt6svg6) give every icon the window names a fitting
# picture on a machine without a desktop theme.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  qt6-base-dev qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev
  libicu-dev libsqlite3-dev sqlite3 libsimdjson-dev libfast-float-dev libtbb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth time python3 bc locales clang-format
  breeze-icon-theme libqt6svg6
)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
