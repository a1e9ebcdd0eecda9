#!/usr/bin/env bash
# Remakes ping-window.png in this folder: the ping window over the main window, for the stand-in's
# server that answers on the loopback, taken under Wine on a virtual display by the companion's
# ping test's picture step.
#
#   docs/companion/make-ping-picture.sh     (after a build of build/x86_64, e.g. scripts/test)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib.sh"
test_exe="$build/x86_64/bin/companion_ping_test.exe"
[ -x "$test_exe" ] || { echo "build $test_exe first" >&2; exit 1; }

shots=$(mktemp -d)
cleanup() { stop_wineserver; stop_xvfb; rm -rf "$shots"; }
trap cleanup EXIT
start_xvfb
start_wineserver
"$build/x86_64/wine-run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
ORVANE_SCREENSHOT_DIR="Z:${shots//\//\\}" "$build/x86_64/wine-run" "$test_exe" \
  --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Picture' --gtest_brief=1
convert "$shots/ping-window.bmp" "$here/ping-window.png"
echo "wrote $here/ping-window.png"
