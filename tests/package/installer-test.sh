#!/usr/bin/env bash
# Packages the 64-bit build with tools/package and takes its installer through a player's life
# under Wine, in a prefix of its own: silent install, the installed companion against the
# stand-ins, an installer refused while the companion runs, the same version again over it with
# the player's data kept, silent uninstalls that keep and that remove the data. The 32-bit
# installer is built and its contents checked from the compiler's listing.
#
#   installer-test.sh X86_64_BUILD I686_BUILD WORK
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib.sh"
x64=$1 i686=$2 work=$3
rm -rf "$work" && mkdir -p "$work/out/server"
build=$work # the stand-ins' log goes here

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
check_not() { local what=$1; shift; if "$@"; then fail "$what"; else echo "ok: $what"; fi; }

export WINEPREFIX="$work/prefix" WINEDEBUG=-all LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
companion=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  if [ -n "$companion" ]; then wait "$companion" 2>/dev/null || true; fi
  stop_devserver
  stop_xvfb
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || start_xvfb

start_devserver "$work/out/server" files stats
stats="http://127.0.0.1:$(devserver_port stats)"
closed="http://127.0.0.1:9"
cat >"$work/settings.ini" <<EOF
[Release]
ServerBase=$devserver_url/
[Deploy]
UpdateBaseUrl=$devserver_url/Tavrin/GW2/
ContentServer=$devserver_url
StatsServer=$stats
PortalSignInHost=https://localhost:9
PortalSite=$closed
AvatarHostPrefix=$closed/avatar
AvatarHostSuffix=
ProductSite=$devserver_url
GameSite=$devserver_url
ForumSite=$devserver_url
PortalHome=$devserver_url
TimeServer=127.0.0.1
TimeServerPort=9
EOF

builds=()
if [ -f "$i686/bin/Orvane.exe" ]; then builds+=(--build "$i686"); else
  echo "note: no 32-bit build in $i686; its installer is not made"
fi
"$repo/tools/package" --settings "$work/settings.ini" --out "$work/out" "${builds[@]}" --build "$x64" --no-deb \
  >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
setup=$(ls "$work"/out/Orvane-*-x86_64-setup.exe)
version=$(basename "$setup" | sed -E 's/^Orvane-(.*)-x86_64-setup\.exe$/\1/')
shipped=(Orvane.exe Updater.exe libLog_VC90.dll ca-bundle.crt OrvaneUIPro.ico skin/OrvaneUI.ui user/UP.wav
         SEWI.bin deploy.ini)

# The 32-bit installer: a 32-bit program carrying every file of the installation.
if [ ${#builds[@]} -gt 0 ]; then
  setup32=$(ls "$work"/out/Orvane-*-i686-setup.exe)
  check "the 32-bit installer is a 32-bit program" bash -c "file -b '$setup32' | grep -q '^PE32 '"
  echo "contents of $(basename "$setup32"):"
  sed -nE 's/^File: "([^"]+)".*/  \1/p' "${setup32%.exe}.log"
  for file in "${shipped[@]}"; do
    check "the 32-bit installer carries $file" grep -q "^File: \"$(basename "$file")\"" "${setup32%.exe}.log"
  done
fi
check "the zip holds the installation" bash -c "unzip -Z1 '$work/out/Orvane-$version-x86_64.zip' | grep -qx 'Orvane-$version-x86_64/SEWI.bin'"
check "the published version is the installer's" grep -qx "$version"$'\r' "$work/out/server/Version/server_version.ini"

"$wine" wineboot --init >/dev/null 2>&1
"$wine" regedit /S "Z:$(printf '%s' "$repo/cmake/wine-fonts.reg" | tr / '\\')" >/dev/null 2>&1
"$wineserver" -w
drive=$WINEPREFIX/drive_c
app="$drive/Program Files/Orvane"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/激战2Tavrin"
desktop="$drive/users/Public/Desktop/激战2Tavrin.lnk"
appdata=$("$wine" winepath -u "$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
credentials="$appdata/marrowuserlogin/logininfo.ini"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane'
registration() { "$wine" reg query "$key" 2>/dev/null | tr -d '\r' | iconv -f gbk -t utf-8; }
registered() { "$wine" reg query "$key" >/dev/null 2>&1; }

# run_setup ARGS...: runs the installer and waits for it; its exit code in $setup_status.
run_setup() { setup_status=0; "$wine" "$setup" "$@" >/dev/null 2>&1 || setup_status=$?; }
# The uninstaller copies itself away and returns at once; the prefix's server ends with its copy.
run_uninstall() { "$wine" "C:\\Program Files\\Orvane\\uninstall.exe" "$@" >/dev/null 2>&1 || true; "$wineserver" -w; }

echo "== silent install"
run_setup /S
check "the installer succeeds" test "$setup_status" -eq 0
for file in "${shipped[@]}" uninstall.exe; do
  check "installed: $file" test -f "$app/$file"
done
check "installed files equal the package's" diff -r -x uninstall.exe "$app" "$work/out/Orvane-$version-x86_64"
check "Start menu entry" test -f "$menu/激战2Tavrin.lnk"
check "Start menu uninstall entry" test -f "$menu/卸载激战2Tavrin.lnk"
check "desktop shortcut" test -f "$desktop"
registration >"$work/registration.txt" || true
cat "$work/registration.txt"
for value in "DisplayName    REG_SZ    激战2Tavrin" "DisplayVersion    REG_SZ    $version" \
             "Publisher    REG_SZ    Tavrin" 'UninstallString    REG_SZ    "C:\Program Files\Orvane\uninstall.exe"' \
             'InstallLocation    REG_SZ    C:\Program Files\Orvane'; do
  check "registered: $value" grep -qF "$value" "$work/registration.txt"
done
size=$(sed -nE 's/.*EstimatedSize +REG_DWORD +(0x[0-9a-f]+).*/\1/p' "$work/registration.txt")
bytes=$(find "$app" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
check "registered size is the installation's in KiB" test $(( ${size:-0} - bytes / 1024 )) -ge -2 -a \
  $(( ${size:-0} - bytes / 1024 )) -le 2

echo "== the installed companion"
log="$app/log/log_inter.log"
(cd "$app" && exec /usr/lib/wine/wine64 Orvane.exe) >/dev/null 2>&1 &
companion=$!
for _ in $(seq 240); do
  grep -q 'show wod over ' "$log" 2>/dev/null && break
  kill -0 "$companion" 2>/dev/null || break
  sleep 0.25
done
markers=("versi end " "show wod begin " "uicpp:cr datinfo begin" "show wod over ")
records=$(sed -E 's/^\[[^]]*\]\t//; s/\r$//' "$log" 2>/dev/null || true)
at=0
for marker in "${markers[@]}"; do
  line=$(printf '%s\n' "$records" | tail -n +$((at + 1)) | grep -n -m1 -F -x "$marker" | cut -d: -f1 || true)
  if [ -n "$line" ]; then at=$((at + line)); echo "ok: log shows \"$marker\""; else fail "log shows \"$marker\" in order"; fi
done

echo "== an installer while the companion runs"
touch -d '2001-01-01' "$app/Orvane.exe"
run_setup /S
check "the installer refuses while the companion runs" test "$setup_status" -eq 2
check "the running installation is untouched" test "$(stat -c %Y "$app/Orvane.exe")" = "$(date -d 2001-01-01 +%s)"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
wait "$companion" 2>/dev/null || true
companion=

echo "== the same version over it"
printf '[CloseOrMin]\r\nisCheck=2\r\n' >"$app/user/ResInfo.ini"
printf 'kept avatar' >"$app/user/myhead_demo.jpg"
mkdir -p "$(dirname "$credentials")"
printf '[login]\r\nusername=demo\r\n' >"$credentials"
cp "$app/user/ResInfo.ini" "$work/ResInfo.before"
run_setup /S /NODESKTOP
check "the installer succeeds over an installation" test "$setup_status" -eq 0
# The refused run left the program dated 2001; the installer writes it with its own date.
check "the program is replaced" test "$(stat -c %Y "$app/Orvane.exe")" != "$(date -d 2001-01-01 +%s)"
check "settings kept" cmp -s "$app/user/ResInfo.ini" "$work/ResInfo.before"
check "avatar kept" test -f "$app/user/myhead_demo.jpg"
check "stored sign-in kept" test -f "$credentials"

echo "== silent uninstall, keeping the data"
run_uninstall /S /KEEPDATA
for file in "${shipped[@]}" uninstall.exe; do
  check "removed: $file" test ! -e "$app/$file"
done
check "logs removed" test ! -e "$app/log"
left=$(cd "$app" && find . -type f ! -path './user/*' | sort | tr '\n' ' ')
check "nothing but the player's data is left (left: ${left:-nothing})" test -z "$left"
check "avatar kept" test -f "$app/user/myhead_demo.jpg"
check "Start menu entries removed" test ! -e "$menu"
check "desktop shortcut removed" test ! -e "$desktop"
check_not "registration removed" registered
check "settings kept" cmp -s "$app/user/ResInfo.ini" "$work/ResInfo.before"
check "stored sign-in kept" test -f "$credentials"

echo "== install again, silent uninstall removing the data"
run_setup /S
check "settings found again by a new installation" cmp -s "$app/user/ResInfo.ini" "$work/ResInfo.before"
run_uninstall /S /REMOVEDATA
check "program folder removed" test ! -e "$app"
check "stored sign-in removed" test ! -e "$credentials"
check_not "registration removed" registered

if [ $failures -gt 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "every check passed"
