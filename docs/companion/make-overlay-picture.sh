#!/usr/bin/env bash
# Remakes docs/companion/overlay.png: the companion under Wine on a virtual display with the
# event overlay open over the stand-in's demo timetable and the detail window of its first event.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

cmake --build "$build/x86_64" --target Orvane Log_VC90 orvane_skin overlay_bench >/dev/null
work=$(mktemp -d /tmp/orvane-overlay-picture.XXXXXX)
cleanup() {
  stop_wineserver
  stop_devserver
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

shipped=(Orvane.exe libLog_VC90.dll ca-bundle.crt OrvaneUIPro.ico skin/OrvaneUI.ui)
install="$work/install"
served="$work/server"
mkdir -p "$install" "$served/tools"
(cd "$build/x86_64/bin" && cp --parents "${shipped[@]}" "$install/")
cp "$repo/devserver/demo/tools/gwxml2.xml" "$served/tools/"
start_devserver "$served" files stats
/usr/bin/python3 -I -B "$repo/tools/release.py" --install "$install" --out "$served" \
  --server-base "$devserver_url/" >/dev/null
cp "$served/SEWI.bin" "$install/"
{
  printf '[Deploy]\n'
  printf 'UpdateBaseUrl=%s/Tavrin/GW2/\n' "$devserver_url"
  printf 'ContentServer=%s\n' "$devserver_url"
  printf 'StatsServer=http://127.0.0.1:%s\n' "$(devserver_port stats)"
  printf 'PortalSignInHost=https://localhost:9\n'
  for key in PortalSite ProductSite GameSite ForumSite PortalHome; do
    printf '%s=http://127.0.0.1:9\n' "$key"
  done
  printf 'AvatarHostPrefix=http://127.0.0.1:9/avatar\n'
  printf 'AvatarHostSuffix=\n'
  printf 'TimeServer=127.0.0.1\n'
  printf 'TimeServerPort=9\n'
  # The release above is unsigned, whatever key the build has built in.
  printf 'UpdatePublicKey=\n'
} | sed 's/$/\r/' >"$install/deploy.ini"

start_xvfb
start_wineserver
"$build/x86_64/wine-run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
(cd "$install" && exec "$build/x86_64/wine-run" "$install/Orvane.exe" >"$work/orvane.out" 2>&1) &
"$build/x86_64/wine-run" "$build/x86_64/bin/overlay_bench.exe" 6 detail >"$work/out.txt" 2>&1 \
  || { cat "$work/out.txt"; exit 1; }
read -r _ left top right bottom < <(grep '^rect ' "$work/out.txt" | tr -d '\r')
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "$((right - left + 20))x$((bottom - top + 20))+$((left - 10))+$((top - 10))" \
  +repage "$repo/docs/companion/overlay.png"
echo "docs/companion/overlay.png"
