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
start_xvfb
start_wineserver
"$build/x86_64/wine-run" "$build/x86_64/bin/skin_screenshots.exe" "Z:$(printf '%s' "$out" | tr / '\\')"

# The art at twice its size, as it looks on a 200% display.
sheet=$(mktemp -d)
for svg in "$repo"/skin/art/*.svg; do
  name=$(basename "$svg" .svg)
  case $name in news_bg|app_icon|暂无1) continue ;; esac
  rsvg-convert -z 2 -o "$sheet/$name.png" "$svg"
done
montage-im6.q16 -background '#14161b' -geometry '+10+10' -tile 6x "$sheet"/*.png "$out/art-200.png"
rm -rf "$sheet"
