#!/usr/bin/env bash
# Redraws the pictures in docs/skin from the current skin: builds the x86_64 programs, then runs
# skin_screenshots under Wine on a private Xvfb display.
#   skin/tools/screenshots.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

configure_and_build x86_64 -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-x86_64.cmake"
out="$repo/docs/skin"
mkdir -p "$out"
cleanup() { stop_wineserver; stop_xvfb; }
trap cleanup EXIT
# A screen large enough for the main window at 200%.
start_xvfb 2000x1300
start_wineserver
"$build/x86_64/wine-run" "$build/x86_64/bin/skin_screenshots.exe" "Z:$(printf '%s' "$out" | tr / '\\')"

# The main window, the overlay and a message box at 150% and 200%: the prefix's display density
# (read when a process starts) set for one run each, then put back.
desktop='HKCU\Control Panel\Desktop'
for dpi in 144 192; do
  percent=$((dpi * 100 / 96))
  shots=$(mktemp -d)
  "$build/x86_64/wine-run" reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$build/x86_64/wine-run" "$build/x86_64/bin/skin_screenshots.exe" "Z:$(printf '%s' "$shots" | tr / '\\')" || true
  "$build/x86_64/wine-run" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1
  for shot in layout-main layout-overlay messagebox-kind1; do
    cp "$shots/$shot.png" "$out/$shot-$percent.png"
  done
  rm -rf "$shots"
done

# The art at twice its size, as it looks on a 200% display.
sheet=$(mktemp -d)
for svg in "$repo"/skin/art/*.svg; do
  name=$(basename "$svg" .svg)
  case $name in news_bg|app_icon|暂无1) continue ;; esac
  rsvg-convert -z 2 -o "$sheet/$name.png" "$svg"
done
montage-im6.q16 -background '#14161b' -geometry '+10+10' -tile 6x "$sheet"/*.png "$out/art-200.png"
rm -rf "$sheet"
