#!/usr/bin/env bash
# Remakes the gallery's pictures at 150% and 200% in docs/uikit: the prefix's display density
# (read when a process starts) set to 144 and 192 dots per inch for one gallery run each, the
# first button hovered with the real pointer, the screen copied. The 100% pictures come from the
# screenshot check (check-gallery.sh BUILD_DIR --docs docs/uikit).
#   uikit/gallery/make-pictures.sh     (after a build of build/x86_64, e.g. scripts/test)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
bx="$build/x86_64"
out="$repo/docs/uikit"
[ -x "$bx/bin/Gallery.exe" ] && [ -x "$bx/bin/uiprobe.exe" ] ||
  { echo "build Gallery and uiprobe in $bx first" >&2; exit 1; }

desktop='HKCU\Control Panel\Desktop'
work=$(mktemp -d)
gallery_pid=
cleanup() {
  [ -n "$gallery_pid" ] && kill "$gallery_pid" 2>/dev/null || true
  "$bx/wine-run" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
  stop_wineserver
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
# A screen large enough for the gallery's grid at 200%.
start_xvfb 3200x1800
start_wineserver

probe() { "$bx/wine-run" "$bx/bin/uiprobe.exe" "$@" | tr -d '\r'; }
for dpi in 144 192; do
  percent=$((dpi * 100 / 96))
  "$bx/wine-run" reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$bx/wine-run" "$bx/bin/Gallery.exe" >"$work/gallery.log" 2>&1 &
  gallery_pid=$!
  probe wait "Gallery - web" >/dev/null || { echo "gallery windows did not appear" >&2; exit 1; }
  read -r hl ht hr hb < <(probe bounds "Gallery - buttons" hover)
  xdotool mousemove $(((hl + hr) / 2)) $(((ht + hb) / 2))
  sleep 2
  import -window root "$work/screen.png"
  kill "$gallery_pid" 2>/dev/null || true
  wait "$gallery_pid" 2>/dev/null || true
  gallery_pid=
  # The 100% crops, scaled: the whole grid, and the buttons window.
  scaled() { echo $(($1 * dpi / 96)); }
  convert "$work/screen.png" -crop "$(scaled 1570)x$(scaled 770)+0+0" +repage "$out/gallery-$percent.png"
  convert "$work/screen.png" -crop "$(scaled 400)x$(scaled 280)+$(scaled 770)+0" +repage \
    "$out/gallery-button-hover-$percent.png"
  echo "wrote $out/gallery-$percent.png and $out/gallery-button-hover-$percent.png"
done
"$bx/wine-run" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
