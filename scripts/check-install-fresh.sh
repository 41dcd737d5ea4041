#!/usr/bin/env bash
# Installs the Debian package into a fresh, minimal Debian 12 system and runs it there, which
# shows whether the package's dependencies are complete: on a build machine the development
# packages hide a missing one. Not part of CI: it downloads a base system and the package's
# dependencies from the Debian mirror (about ten minutes) and needs root for debootstrap and
# chroot. The package must exist (`make package`).
# Usage: sudo scripts/check-install-fresh.sh [BUILD_DIR] [MIRROR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build}" && pwd)
mirror=${2:-http://deb.debian.org/debian}

[[ $(id -u) -eq 0 ]] || { echo "run as root (debootstrap and chroot)" >&2; exit 1; }
debs=("$build_dir"/gridwren_*.deb)
[[ -f "${debs[0]}" && ${#debs[@]} -eq 1 ]] || { echo "no single gridwren_*.deb in $build_dir: make package" >&2; exit 1; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap

root=$(mktemp -d /tmp/gridwren-fresh-debian.XXXXXX)
chmod 755 "$root"  # apt's download user must be able to enter it
cleanup() {
  local status=$?
  umount "$root/proc" 2>/dev/null || true
  # Never delete through a mount that is still there.
  if grep -q " $root/" /proc/mounts; then
    echo "left $root in place: something is still mounted under it" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  if ((status == 0)); then echo "fresh install check passed"; else echo "fresh install check FAILED" >&2; fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

echo "== debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { cat "$root.log" >&2; exit 1; }
rm -f "$root.log"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
EOF
mount -t proc proc "$root/proc"
cp "${debs[0]}" "$root/root/"

echo "== apt-get install ./${debs[0]##*/} (nothing else by hand)"
chroot "$root" /bin/bash -c 'export DEBIAN_FRONTEND=noninteractive; apt-get update -qq &&
  cd /root && apt-get install -y -qq ./gridwren_*.deb >/dev/null'

echo "== the installed programs"
chroot "$root" /bin/bash -euo pipefail -c '
  cd /tmp
  export HOME=/tmp GRIDWREN_SERVICE_BASE_URL=http://127.0.0.1:9
  gridwren-cli --version
  gridwren-cli sample --rows 100 --output /tmp/ship.csv
  gridwren-cli info /tmp/ship.csv | grep -q "\"rowCount\":100"
  echo "text/csv: $(xdg-mime query default text/csv)"
  [[ $(xdg-mime query default text/csv) == gridwren.desktop ]]
  QT_QPA_PLATFORM=offscreen GRIDWREN_SCREENSHOT=/tmp/offscreen.png timeout 60 gridwren /tmp/ship.csv
  [[ -s /tmp/offscreen.png ]]
  echo "gridwren: screenshot taken on the offscreen platform"'

# On an X server through the xcb plugin, as on a desktop; Xvfb is installed only now, after the
# package, so that it cannot supply a library the package forgot.
chroot "$root" /bin/bash -euo pipefail -c '
  export DEBIAN_FRONTEND=noninteractive HOME=/tmp GRIDWREN_SERVICE_BASE_URL=http://127.0.0.1:9
  apt-get install -y -qq --no-install-recommends xvfb xauth >/dev/null
  GRIDWREN_SCREENSHOT=/tmp/shot.png timeout 60 xvfb-run -a gridwren /tmp/ship.csv
  [[ -s /tmp/shot.png ]]
  echo "gridwren: screenshot taken on an X server"'
cp "$root/tmp/shot.png" "$build_dir/fresh-install-screenshot.png"
echo "screenshot: $build_dir/fresh-install-screenshot.png"
