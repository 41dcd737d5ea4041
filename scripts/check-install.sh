#!/usr/bin/env bash
# Installs Gridwren the way a user does and checks the installed copy: packs the Debian package
# from an existing build folder (no new build), installs it with `apt-get install ./FILE.deb`,
# then, from a folder far from the source and build trees, runs the installed gridwren-cli, reads
# its man page, loads its bash completion, checks the desktop and MIME registration, opens files
# through the desktop entry and the file association into a running window (the single-instance
# hand-over), and takes a screenshot of the window on a virtual display. The package is removed
# afterwards, on failure too.
# Usage: scripts/check-install.sh [BUILD_DIR]   (as root, or with sudo; a Debian 12 machine)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build}" && pwd)

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

step() { printf '\n== [%ss] %s\n' "$SECONDS" "$*"; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A gridwren installed by someone else is not ours to replace or remove.
if dpkg-query -W -f='${Status}' gridwren 2>/dev/null | grep -q "install ok installed"; then
  fail "a gridwren package is installed already; remove it first (apt-get purge gridwren)"
fi

step "Packing the Debian package from $build_dir"
rm -f "$build_dir"/gridwren_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/gridwren_*.deb)
[[ -f "${debs[0]}" && ${#debs[@]} -eq 1 ]] || fail "cpack did not write exactly one gridwren_*.deb"
deb=${debs[0]}
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

# Tools of this check only: xdg-mime, gio (which opens files as file managers do), xwininfo and
# xprop to read the windows, a virtual display.
step "Installing the tools of the check"
missing=()
for package in xdg-utils libglib2.0-bin x11-utils xvfb man-db desktop-file-utils appstream; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  apt_get update
  apt_get install --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d /tmp/gridwren-install-check.XXXXXX)
xvfb_pid=""
installed=0
cleanup() {
  local status=$?
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if ((installed)); then
    step "Removing the package"
    apt_get purge gridwren >/dev/null || status=1
  fi
  rm -rf "$work"
  if ((status == 0)); then echo "install check passed"; else echo "install check FAILED" >&2; fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP  # through cleanup, so that the package does not stay behind

# Runs a command on a virtual display of its own. Xvfb picks a free display number itself
# (-displayfd), so checks running side by side on one machine cannot take each other's display.
on_virtual_display() {
  local display_file=$work/display status=0
  rm -f "$display_file"
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$display_file" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [[ -s "$display_file" ]] && break
    sleep 0.1
  done
  [[ -s "$display_file" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=:$(head -n 1 "$display_file") "$@" || status=$?
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  return $status
}

step "apt-get install ./${deb##*/}"
installed=1
(cd "${deb%/*}" && apt_get install "./${deb##*/}" >/dev/null)

# Far from the source tree, with a fresh home, and with nothing of the build on the path. The
# window's network services point at a closed loopback port, so the check reaches no host.
mkdir -p "$work/home" "$work/data"
cd "$work/data"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export GRIDWREN_SERVICE_BASE_URL=http://127.0.0.1:9
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP QT_QPA_PLATFORM
version=$(dpkg-deb --field "$deb" Version)

step "The installed files"
for path in /usr/bin/gridwren /usr/bin/gridwren-cli /usr/share/applications/gridwren.desktop \
  /usr/share/icons/hicolor/scalable/apps/gridwren.svg /usr/share/icons/hicolor/48x48/apps/gridwren.png \
  /usr/share/icons/hicolor/256x256/apps/gridwren.png /usr/share/metainfo/com.gridwren.Gridwren.metainfo.xml \
  /usr/share/mime/packages/gridwren.xml /usr/share/man/man1/gridwren.1.gz /usr/share/man/man1/gridwren-cli.1.gz \
  /usr/share/bash-completion/completions/gridwren-cli /usr/share/zsh/vendor-completions/_gridwren-cli; do
  [[ -f "$path" ]] || fail "$path is not installed"
done
[[ $(command -v gridwren-cli) == /usr/bin/gridwren-cli ]] || fail "gridwren-cli on the path is $(command -v gridwren-cli)"
echo "ok"

step "gridwren-cli --version, sample, info"
gridwren-cli --version
gridwren-cli --version | grep -qF "gridwren-cli ${version%-*}" || fail "--version does not name ${version%-*}"
gridwren-cli sample --rows 250 --output "$work/data/ship.csv"
info=$(gridwren-cli info "$work/data/ship.csv")
echo "$info" | head -c 300
echo
grep -q '"rowCount":250' <<<"$info" || fail "info of the sample did not count its 250 rows"
grep -q '"format":"csv"' <<<"$info" || fail "info of the sample did not name csv"

step "man pages"
man -w gridwren-cli
man -w gridwren
page=$(man gridwren-cli 2>/dev/null)
grep -q -- '--json-key' <<<"$page" || fail "man gridwren-cli does not render its options"

step "bash completion"
bash -c 'source /usr/share/bash-completion/completions/gridwren-cli && complete -p gridwren-cli'
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  # The way an interactive shell finds it: bash-completion loads it on first use by name.
  bash -c 'source /usr/share/bash-completion/bash_completion && __load_completion gridwren-cli && complete -p gridwren-cli' >/dev/null ||
    fail "bash-completion does not load the gridwren-cli completion"
fi
if command -v zsh >/dev/null; then
  zsh -c 'autoload -Uz compinit && compinit -u -d "$HOME/.zcompdump" && print "zsh: gridwren-cli -> ${_comps[gridwren-cli]}" &&
    [[ ${_comps[gridwren-cli]} == _gridwren-cli ]]' || fail "zsh's compinit does not find _gridwren-cli"
fi

step "Desktop entry, metainfo, file associations"
desktop-file-validate /usr/share/applications/gridwren.desktop
appstreamcli validate --no-net --strict /usr/share/metainfo/com.gridwren.Gridwren.metainfo.xml >/dev/null
for type in text/csv text/tab-separated-values application/json application/jsonl; do
  default=$(xdg-mime query default "$type")
  echo "$type: $default"
  [[ "$default" == gridwren.desktop ]] || fail "xdg-mime query default $type names '$default', not gridwren.desktop"
done
printf '{"a":1}\n{"a":2}\n' >"$work/data/events.jsonl"
filetype=$(gio info -a standard::content-type "$work/data/events.jsonl" | sed -n 's/^ *standard::content-type: //p')
echo "events.jsonl: $filetype"
[[ "$filetype" == application/jsonl ]] || fail "a .jsonl file is '$filetype', not application/jsonl"

step "The window: screenshot on a virtual display"
GRIDWREN_SCREENSHOT=$work/shot.png GRIDWREN_SCREENSHOT_DELAY_MS=1500 \
  on_virtual_display timeout 60 gridwren "$work/data/ship.csv"
[[ -s "$work/shot.png" ]] || fail "the installed gridwren wrote no screenshot"
file "$work/shot.png" | grep -q "PNG image data" || fail "the screenshot is not a PNG"
cp "$work/shot.png" "$build_dir/install-check-screenshot.png"
echo "screenshot of the installed window: $build_dir/install-check-screenshot.png"

step "Files from the file manager reach the running window"
cp "$work/data/ship.csv" "$work/data/second.csv"
cat >"$work/hand-over.sh" <<'CHECK'
#!/usr/bin/env bash
# Runs on the virtual display: one window, then files opened through the desktop entry's Exec
# line and through gio, as a file manager opens them. Each must end up in the first window.
set -euo pipefail
data=$1
# The id of the gridwren window titled $1, if there is one.
window_titled() { xwininfo -root -tree | awk -v title="\"$1\":" '$2 == title && $3 == "(\"gridwren\"" {print $1; exit}'; }
wait_for_window_of() {
  local title=$1 owner=$2 id
  for _ in $(seq 1 100); do
    id=$(window_titled "$title")
    if [[ -n "$id" ]]; then
      xprop -id "$id" _NET_WM_PID | grep -q "= $owner\$" && return 0
      echo "FAIL: '$title' opened in another window ($(xprop -id "$id" _NET_WM_PID))" >&2
      return 1
    fi
    sleep 0.2
  done
  echo "FAIL: no window titled '$title'; windows: $(xwininfo -root -tree | grep -i gridwren)" >&2
  return 1
}
gridwren &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wait_for_window_of Gridwren $pid

# The entry's Exec line with %F expanded to two files, as a launcher does: the new process hands
# both to the window and exits, and the window shows the file opened last.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/gridwren.desktop)
read -r -a command <<<"${exec_line/\%F/$data/ship.csv $data/second.csv}"
timeout 20 "${command[@]}" || { echo "FAIL: '${command[*]}' did not hand its files over" >&2; exit 1; }
wait_for_window_of second.csv $pid
echo "Exec=$exec_line: both files went to the running window"

# A double-click in a file manager: the default application of the file's type, here JSON Lines.
gio open "$data/events.jsonl"
wait_for_window_of events.jsonl $pid
echo "gio open events.jsonl: opened in the running window"
CHECK
on_virtual_display timeout 120 bash "$work/hand-over.sh" "$work/data"
