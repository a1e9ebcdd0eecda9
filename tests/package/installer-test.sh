#!/usr/bin/env bash
# Packages both builds with tools/package, signed, and takes the 64-bit installer through a
# player's life under Wine, in a prefix of its own: silent install with the installation folder's
# access list set (its log), the installed companion against the stand-ins, an update by its own
# updater from its own tree (the companion starts again, every program file still 64-bit), an
# installer refused while the companion runs, the same version again over it with the player's
# data kept, silent uninstalls that keep and that remove the data, and folders chosen with /D=:
# a new one gets the same access list, one holding other files is refused.
# The 32-bit installer is built and its contents checked from the compiler's listing.
#
#   installer-test.sh X86_64_BUILD I686_BUILD WORK UPDATE_ONCE_EXE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib.sh"
x64=$1 i686=$2 work=$3 update_once=$4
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
/usr/bin/python3 -I -B "$repo/tools/release.py" --make-key-pair "$work/keys" >/dev/null
"$repo/tools/package" --settings "$work/settings.ini" --out "$work/out" "${builds[@]}" --build "$x64" --no-deb \
  --signing-key "$work/keys/release-key.private" >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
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
check "installed files equal the package's" diff -r -x uninstall.exe -x install.log "$app" "$work/out/Orvane-$version-x86_64"
# access_steps FOLDER WINDOWS_FOLDER: the access list steps that FOLDER's installer log names for
# WINDOWS_FOLDER, in order.
access_steps() {
  tr -d '\r' <"$1/install.log" 2>/dev/null |
    step="access list: icacls $2 " awk 'index($0, ENVIRON["step"]) == 1 { print substr($0, length(ENVIRON["step"]) + 1) }'
}
expected_steps=$'/setowner *S-1-5-32-544 /T /C /Q -> 0\n/reset /T /C /Q -> 0\n/inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /C /Q -> 0'
check "the installer's log shows the folder's access list set: owner, reset, Administrators, SYSTEM, Users" \
  test "$(access_steps "$app" 'C:\Program Files\Orvane')" = "$expected_steps"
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

echo "== an update by the installation's own updater, from its own tree"
tree="$work/out/server/Tavrin/GW2-x64/Update"
check "deploy.ini names the 64-bit tree" grep -qx "UpdateBaseUrl=$devserver_url/Tavrin/GW2-x64/"$'\r' "$app/deploy.ini"
# Program files that differ from the release make the pass fetch them (a byte more keeps each a
# working program of the same version). The updater is one of them, so it replaces itself through
# delete.bat, which then starts the companion.
for file in Orvane.exe libLog_VC90.dll Updater.exe; do printf 'x' >>"$app/$file"; done
mv -f "$log" "$log.before-update" 2>/dev/null || true
update_status=0
"$wine" "$update_once" 'C:\Program Files\Orvane\Updater.exe' >"$work/update.log" 2>&1 || update_status=$?
cat "$work/update.log"
check "the pass succeeds" test "$update_status" -eq 0
for _ in $(seq 240); do
  grep -q 'show wod over ' "$log" 2>/dev/null && break
  sleep 0.25
done
check "the companion starts again after the update" grep -q 'show wod over ' "$log"
for file in Orvane.exe Updater.exe libLog_VC90.dll deploy.ini; do
  check "installed $file is the 64-bit tree's" cmp -s "$app/$file" "$tree/$file"
done
programs=$(cd "$app" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | sort)
echo "program files: $(echo $programs)"
for file in $programs; do
  check "64-bit after the update: $file" bash -c "file -b '$app/$file' | grep -q '^PE32+ .*x86-64'"
done
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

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

echo "== folders chosen with /D="
# A new folder outside Program Files gets the same access list.
chosen="$drive/Games/Orvane"
run_setup /S /NODESKTOP '/D=C:\Games\Orvane'
check "the installer succeeds into a chosen folder" test "$setup_status" -eq 0
check "installed into it" test -f "$chosen/Orvane.exe"
check "its log shows the chosen folder's access list set" \
  test "$(access_steps "$chosen" 'C:\Games\Orvane')" = "$expected_steps"
"$wine" 'C:\Games\Orvane\uninstall.exe' /S /REMOVEDATA >/dev/null 2>&1 || true
"$wineserver" -w
check "and uninstalled from it" test ! -e "$chosen"
# Folders whose contents the access list would take over are refused, and left as they were.
mkdir -p "$drive/Games/Other"
printf 'planted' >"$drive/Games/Other/winmm.dll"
run_setup /S /NODESKTOP '/D=C:\Games\Other'
check "the installer refuses a folder holding other files" test "$setup_status" -eq 3
check "the refused folder keeps its contents only" \
  test "$(cd "$drive/Games/Other" && find . -mindepth 1 | tr '\n' ' ')" = "./winmm.dll "
check_not "no registration is left" registered

if [ $failures -gt 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "every check passed"
