#!/usr/bin/env bash
# Installs the Debian packages a target needs: `deps.sh run|package|test|windows|windowstest`.
# As root missing packages are installed; otherwise the apt-get line is printed.
set -euo pipefail

run_pkgs=(cmake ninja-build g++ make pkg-config ccache qt6-base-dev libgl-dev libxcb1-dev libxcb-shm0-dev
          xvfb xauth xdotool x11-utils openbox imagemagick fonts-dejavu-core fonts-wine
          qt6-wayland libwayland-dev dpkg-dev)
package_pkgs=("${run_pkgs[@]}" file)
# A headless Wayland desktop for the end-to-end tests: sway with Xwayland and
# the screenshot portal, weston for a desktop without one, input and screenshots.
wayland_pkgs=(sway swaybg xwayland grim wtype weston dbus-daemon libglib2.0-bin pipewire
              xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk)
# lintian, hardening-check (devscripts), desktop-file-validate and appstreamcli judge the package.
test_pkgs=("${package_pkgs[@]}" clang libclang-rt-14-dev libgtest-dev python3 x11-xserver-utils strace lintian
           devscripts desktop-file-utils appstream
           "${wayland_pkgs[@]}")
# The X11 desktops the photograph is tested on (tests/e2e/desktops.py): window
# managers and compositors, their notification daemons, a sender.
desktop_pkgs=(xfwm4 xfce4-notifyd marco mate-settings-daemon-common mutter kwin-x11 picom i3-wm fluxbox icewm
              metacity dunst libnotify-bin dbus-daemon dbus-bin
              xserver-xorg-core xserver-xorg-video-dummy)  # the last two: an X server with an output per monitor
test_pkgs+=("${desktop_pkgs[@]}")
# The Windows program: MinGW-w64 (posix threads) and windres.
windows_pkgs=(cmake ninja-build make ccache g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
# Its tests: googletest's source built with MinGW, run under Wine in Xvfb.
windowstest_pkgs=("${windows_pkgs[@]}" googletest wine wine64 fonts-wine xvfb xserver-xephyr xauth xdotool x11-utils imagemagick python3)

case "${1:-}" in
  run) wanted=("${run_pkgs[@]}") ;;
  package) wanted=("${package_pkgs[@]}") ;;
  test) wanted=("${test_pkgs[@]}") ;;
  windows) wanted=("${windows_pkgs[@]}") ;;
  windowstest) wanted=("${windowstest_pkgs[@]}") ;;
  *) echo "usage: $0 run|package|test|windows|windowstest" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
