#!/usr/bin/env bash
# Screenshot check of the kit's gallery under the X server in $DISPLAY (scripts/test starts Xvfb):
# starts Gallery.exe, hovers a button and scrolls the list with the real pointer (xdotool), takes
# screenshots of the screen (ImageMagick import) and checks chosen pixels: a PNG with alpha and a
# JPEG drawn, Chinese text drawn, the hot image of the hovered button, the list scrolled by three
# wheel steps. With --docs FOLDER it also saves the screenshots there.
#   check-gallery.sh BUILD_DIR [--docs FOLDER]
set -euo pipefail
build=$1
docs=${3:-}
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: skipped"; exit 77; }
for tool in xdotool import /usr/bin/convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

work=$(mktemp -d)
gallery_pid=
cleanup() {
  [ -n "$gallery_pid" ] && kill "$gallery_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

probe() { "$build/wine-run" "$build/bin/uiprobe.exe" "$@" | tr -d '\r'; }

"$build/wine-run" "$build/bin/Gallery.exe" >"$work/gallery.log" 2>&1 &
gallery_pid=$!
probe wait "Gallery - web" >/dev/null || { echo "gallery windows did not appear"; exit 1; }

read -r hl ht hr hb < <(probe bounds "Gallery - buttons" hover)
read -r pl pt pr pb < <(probe bounds "Gallery - buttons" plain)
read -r ll lt lr lb < <(probe bounds "Gallery - images" logo)
read -r jl jt jr jb < <(probe bounds "Gallery - images" photo)
read -r cl ct cr cb < <(probe bounds "Gallery - labels" chinese)
read -r sl st sr sb < <(probe bounds "Gallery - list" list)

failures=0
# pixel FILE X Y -> "R G B"
pixel() {
  /usr/bin/convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)] %[fx:int(255*p{'"$2"','"$3"'}.g)] %[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}
# expect_colour WHAT FILE X Y R G B
expect_colour() {
  local what=$1 file=$2 x=$3 y=$4 r=$5 g=$6 b=$7 got
  got=$(pixel "$file" "$x" "$y")
  read -r gr gg gb <<<"$got"
  if (( ${gr#-} - r > 16 || r - gr > 16 || gg - g > 16 || g - gg > 16 || gb - b > 16 || b - gb > 16 )); then
    echo "FAIL $what: pixel $x,$y is $got, expected $r $g $b"; failures=$((failures + 1))
  else
    echo "ok   $what ($got)"
  fi
}

# Hover: the real pointer over the first button.
xdotool mousemove $(( (hl + hr) / 2 )) $(( (ht + hb) / 2 ))
sleep 1.5
import -window root "$work/hover.png"
expect_colour "hovered button shows its hot image" "$work/hover.png" $((hl + 4)) $((ht + 4)) 240 128 32
expect_colour "other button keeps its normal image" "$work/hover.png" $((pl + 4)) $((pt + 8)) 90 100 112
expect_colour "PNG drawn" "$work/hover.png" $(( (ll + lr) / 2 )) $(( (lt + lb) / 2 )) 224 32 32
expect_colour "PNG transparency shows the background" "$work/hover.png" $((ll + 3)) $((lt + 3)) 240 240 240
read -r jr_ jg_ jb_ <<<"$(pixel "$work/hover.png" $(( (jl + jr) / 2 )) $(( (jt + jb) / 2 )))"
if (( jb_ > 150 && jr_ < 120 )); then echo "ok   JPEG drawn ($jr_ $jg_ $jb_)"; else echo "FAIL JPEG drawn: $jr_ $jg_ $jb_"; failures=$((failures + 1)); fi
# Chinese text: the label's area holds dark strokes, but is far from filled.
ink=$(/usr/bin/convert "$work/hover.png" -crop "$((cr - cl))x$((cb - ct))+$cl+$ct" +repage -colorspace gray \
      -threshold 50% -negate -format '%[fx:mean]' info:)
if awk -v m="$ink" 'BEGIN { exit !(m > 0.03 && m < 0.5) }'; then
  echo "ok   Chinese text drawn (ink $ink)"
else
  echo "FAIL Chinese text drawn: ink $ink"; failures=$((failures + 1))
fi

# Scroll: three wheel steps down over the list (30 pixels each): row 4 is then at the top.
xdotool mousemove $(( (sl + sr) / 2 - 20 )) $(( (st + sb) / 2 ))
sleep 0.5
xdotool click --repeat 3 --delay 150 5
sleep 1.5
import -window root "$work/scrolled.png"
expect_colour "list scrolled to row 4" "$work/scrolled.png" $((sl + 4)) $((st + 4)) 94 53 177
expect_colour "thumb left the top of the track" "$work/scrolled.png" $((sr - 5)) $((st + 2)) 250 250 250
# 600 pixels of rows in a view of 212: a thumb of 75 pixels, 31 down after 90 pixels of scrolling.
expect_colour "thumb drawn from its image" "$work/scrolled.png" $((sr - 5)) $((st + 60)) 48 192 80

if [ -n "$docs" ]; then
  mkdir -p "$docs"
  /usr/bin/convert "$work/hover.png" -crop 1570x770+0+0 +repage "$docs/gallery.png"
  /usr/bin/convert "$work/hover.png" -crop 400x280+770+0 +repage "$docs/gallery-button-hover.png"
  /usr/bin/convert "$work/scrolled.png" -crop 400x280+380+270 +repage "$docs/gallery-list-scrolled.png"
fi

[ "$failures" -eq 0 ] || { echo "$failures pixel checks failed"; exit 1; }
echo "gallery screenshots: all pixel checks passed"
