#!/usr/bin/env bash
# Starts the program. Without a display it runs inside a virtual X server,
# waits for its windows, saves a screenshot and ends it.
set -euo pipefail
exe=$(realpath "$1"); shift
if [ -n "${DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

shot=$(realpath -m build/screenshot.png)
mkdir -p "$(dirname "$shot")"
Xvfb_log=$(mktemp)
displayfd=$(mktemp)
Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp 4>"$displayfd" 2>"$Xvfb_log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$Xvfb_log" "$displayfd"' EXIT
for _ in $(seq 100); do [ -s "$displayfd" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$displayfd")"
# A window manager draws the dialog's frame and caption bar, as on a desktop.
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true; rm -f "$Xvfb_log" "$displayfd"' EXIT
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

"$exe" "$@" &
app_pid=$!
# Ready when one of its windows is visible; then a moment for the paints.
timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" >/dev/null 2>&1 || true
sleep 1
import -window root "$shot"
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
echo "No display: the program ran in a virtual X server. Screenshot: $shot"
