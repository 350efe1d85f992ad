#!/usr/bin/env bash
# Runs a command with a Wine prefix of its own, made fresh for this run and
# removed afterwards (a prefix costs about 8 s and 700 MB).
set -euo pipefail

root=$(mktemp -d "${TMPDIR:-/tmp}/jostl-wine-XXXXXX")
export WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer pops up.
export WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"

# The server is kept running between programs; with open standard streams
# it would hold the caller's pipes.
wineserver -p </dev/null >/dev/null 2>&1
# The services wineboot starts keep their output open too: files, not pipes.
wineboot -i </dev/null >"$root/wineboot.log" 2>&1
# The fonts every Windows has (MS Sans Serif, Tahoma, ...): Debian's Wine does
# not find its own in /usr/share/wine/fonts and draws every face in DejaVu Sans.
for font in /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon; do
  [ -e "$font" ] && ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
reg() { wine reg add "$@" /f </dev/null >>"$root/wineboot.log" 2>&1; }
# Without a window manager: Wine's own frames, and no 2 s stall on every hide.
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
reg 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N
# A crash fails its test instead of leaving a dialog on the screen.
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0

"$@"
