#!/usr/bin/env bash
# Remakes the updater's screenshots in this folder: the dialog while a file arrives and after the
# update, taken under Wine on a virtual display by the end-to-end test's picture step.
#
#   docs/updater/make-screenshots.sh     (after a build of build/x86_64, e.g. scripts/test)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib.sh"
test_exe="$build/x86_64/bin/updater_e2e_test.exe"
[ -x "$test_exe" ] || { echo "build $test_exe first" >&2; exit 1; }

shots=$(mktemp -d)
cleanup() { stop_wineserver; stop_xvfb; rm -rf "$shots"; }
trap cleanup EXIT
start_xvfb
start_wineserver
ORVANE_SCREENSHOT_DIR="Z:${shots//\//\\}" "$build/x86_64/wine-run" "$test_exe" \
  --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Screenshots' --gtest_brief=1
for name in during after; do
  convert "$shots/$name.bmp" "$here/updater-$name.png"
done
echo "wrote $here/updater-during.png and $here/updater-after.png"
