#!/usr/bin/env bash
# Installs the Debian package of the 64-bit build with apt, starts the companion through its
# launcher under Wine on a virtual display (the player's prefix made on first start), saves a
# screenshot of it and removes the package again. It changes the machine, so it runs only as root.
#
#   deb-test.sh X86_64_BUILD WORK
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib.sh"
x64=$1 work=$2
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installs a package into this machine, which only root may do"
  exit 77
fi
if dpkg-query -W -f='${Status}' orvane 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: a package orvane is installed already; this test would replace and remove it"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/out/server" "$work/home"
build=$work # the stand-ins' log goes here

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

export HOME=$work/home
unset XDG_DATA_HOME
export WINEPREFIX="$HOME/.local/share/orvane/prefix"
launcher=
installed=0
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  if [ -n "$launcher" ]; then wait "$launcher" 2>/dev/null || true; fi
  if [ $installed -eq 1 ]; then DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orvane >/dev/null 2>&1 || true; fi
  stop_devserver
  stop_xvfb
}
trap cleanup EXIT
# A display of its own: the screenshot shows the companion and nothing else.
start_xvfb

start_devserver "$work/out/server" files stats
cat >"$work/settings.ini" <<SETTINGS
[Release]
ServerBase=$devserver_url/
[Deploy]
UpdateBaseUrl=$devserver_url/Tavrin/GW2/
ContentServer=$devserver_url
StatsServer=http://127.0.0.1:$(devserver_port stats)
PortalSignInHost=https://localhost:9
PortalSite=http://127.0.0.1:9
AvatarHostPrefix=http://127.0.0.1:9/avatar
AvatarHostSuffix=
TimeServer=127.0.0.1
TimeServerPort=9
SETTINGS
/usr/bin/python3 -I -B "$repo/tools/release.py" --make-key-pair "$work/keys" >/dev/null
"$repo/tools/package" --settings "$work/settings.ini" --out "$work/out" --build "$x64" --no-installer \
  --signing-key "$work/keys/release-key.private" >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
deb=$(cd "$work/out" && ls orvane_*_amd64.deb)

echo "== apt-get install ./$deb"
(cd "$work/out" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb") >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; exit 1; }
installed=1
check "the package is installed" bash -c "dpkg-query -W -f='\${Status}' orvane | grep -q 'install ok installed'"
for file in /usr/bin/orvane /usr/share/applications/orvane.desktop /usr/share/pixmaps/orvane.png \
            /opt/orvane/Orvane.exe /opt/orvane/Updater.exe /opt/orvane/SEWI.bin /opt/orvane/deploy.ini \
            /opt/orvane/skin/OrvaneUI.ui /opt/orvane/user/UP.wav; do
  check "installed: $file" test -f "$file"
done
check "the desktop entry starts the launcher" grep -qx 'Exec=orvane' /usr/share/applications/orvane.desktop

echo "== the launcher"
orvane >"$work/launcher.log" 2>&1 &
launcher=$!
app="$WINEPREFIX/drive_c/Program Files/Orvane"
log="$app/log/log_inter.log"
for _ in $(seq 480); do
  grep -q 'show wod over ' "$log" 2>/dev/null && break
  kill -0 "$launcher" 2>/dev/null || break
  sleep 0.25
done
check "the companion runs from the player's copy and shows its main window" grep -q 'show wod over ' "$log"
check "the prefix has the Chinese font substitutes" \
  bash -c "LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 reg query 'HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes' /v SimSun 2>/dev/null | grep -q 'WenQuanYi Micro Hei'"
check "Wine's ANSI code page is GBK" \
  bash -c "LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 reg query 'HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage' /v ACP 2>/dev/null | grep -q 936"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
wait "$launcher" 2>/dev/null || true

echo "== the launcher again, for a picture"
# The virtual display has no window manager, which a player's desktop has: unmanaged windows
# paint without one.
LC_ALL=zh_CN.UTF-8 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
mv "$log" "$log.first"
orvane >"$work/launcher2.log" 2>&1 &
launcher=$!
for _ in $(seq 240); do
  grep -q 'show wod over ' "$log" 2>/dev/null && break
  kill -0 "$launcher" 2>/dev/null || break
  sleep 0.25
done
check "a second start uses the same prefix" grep -q 'show wod over ' "$log"
window=
for _ in $(seq 40); do
  window=$(xdotool search --onlyvisible --name '^激战2Tavrin$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.25
done
check "a visible window with the companion's Chinese title" test -n "$window"
# The window paints its skin: a picture of it holds the many colours of the skin's art.
painted=0
for _ in $(seq 40); do
  [ -n "$window" ] || break
  import -window "$window" "$work/window.png" 2>/dev/null || true
  colours=$(convert "$work/window.png" -format '%k' info: 2>/dev/null || echo 0)
  if [ "${colours:-0}" -gt 200 ]; then painted=1; break; fi
  sleep 0.5
done
check "the main window is painted (colours: ${colours:-0})" test $painted -eq 1
import -window root "$work/screenshot.png" && echo "screenshot: $work/screenshot.png (main window: $work/window.png)"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
launcher=

echo "== apt-get remove orvane"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orvane >"$work/apt-remove.log" 2>&1 || { cat "$work/apt-remove.log"; exit 1; }
installed=0
check "the package is gone" bash -c "! dpkg-query -W -f='\${Status}' orvane 2>/dev/null | grep -q 'install ok installed'"
for file in /usr/bin/orvane /usr/share/applications/orvane.desktop /opt/orvane; do
  check "removed: $file" test ! -e "$file"
done

if [ $failures -gt 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "every check passed"
