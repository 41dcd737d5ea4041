#!/usr/bin/env bash
# Starts the Gridwren window. Without a display, starts it on a virtual X display instead, saves a
# screenshot of the window to BUILD_DIR/screenshot.png and exits.
set -euo pipefail
build_dir=${1:-build}
app="$build_dir/gridwren"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$app" "${@:2}"
fi

screenshot="$(cd "$build_dir" && pwd)/screenshot.png"
GRIDWREN_SCREENSHOT="$screenshot" GRIDWREN_SCREENSHOT_DELAY_MS="${GRIDWREN_SCREENSHOT_DELAY_MS:-1500}" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$app" "${@:2}"
echo "No display: the window was shown on a virtual display; screenshot saved to $screenshot"
