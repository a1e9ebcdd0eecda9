#!/usr/bin/env bash
# Remakes the updater's screenshots in this folder: the dialog while a file arrives and after the
# update, at 100% and at 200% (the prefix's display density at 192 dots per inch, read when a
# process starts), taken under Wine on a virtual display by the end-to-end test's picture step.
#
#   docs/updater/make-screenshots.sh     (after a build of build/x86_64, e.g. scripts/test)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib.sh"
test_exe="$build/x86_64/bin/updater_e2e_test.exe"
[ -x "$test_exe" ] || { echo "build $test_exe first" >&2; exit 1; }

shots=$(mktemp -d)
desktop='HKCU\Control Panel\Desktop'
x11='HKCU\Software\Wine\X11 Driver'
cleanup() {
  "$build/x86_64/wine-run" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
  "$build/x86_64/wine-run" reg delete "$x11" /v Managed /f >/dev/null 2>&1 || true
  stop_wineserver
  stop_xvfb
  rm -rf "$shots"
}
trap cleanup EXIT
# A screen large enough for the dialog at 200%.
start_xvfb 2000x1300
start_wineserver
# Managed windows on a display without a window manager: the dialog without a title bar, as in
# every picture of the documentation (the test run sets this back to unmanaged).
"$build/x86_64/wine-run" reg add "$x11" /v Managed /d Y /f >/dev/null 2>&1

for dpi in 96 192; do
  suffix=; [ "$dpi" = 96 ] || suffix="-$((dpi * 100 / 96))"
  "$build/x86_64/wine-run" reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  rm -f "$shots"/*.bmp
  ORVANE_SCREENSHOT_DIR="Z:${shots//\//\\}" "$build/x86_64/wine-run" "$test_exe" \
    --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Screenshots' --gtest_brief=1
  for name in during after; do
    convert "$shots/$name.bmp" "$here/updater-$name$suffix.png"
    echo "wrote $here/updater-$name$suffix.png"
  done
done
