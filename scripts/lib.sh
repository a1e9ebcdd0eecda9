# Shared by scripts/test and scripts/run. Source it; it defines paths and helpers only.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVANE_BUILD:-$repo/build}
deps=${ORVANE_DEPS:-${HOME:-/root}/.cache/orvane-deps}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# configure_and_build NAME [cmake args...]: one build folder below $build, configured once.
configure_and_build() {
  local name=$1; shift
  local dir="$build/$name"
  if [ ! -f "$dir/CMakeCache.txt" ] || [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$repo" -B "$dir" -G Ninja -DORVANE_DEPS="$deps" "$@" >"$build/$name-configure.log" 2>&1 \
      || { cat "$build/$name-configure.log"; return 1; }
  fi
  cmake --build "$dir" -- -j "$(nproc)" >"$build/$name-build.log" 2>&1 \
    || { grep -E 'error|Error|FAILED' -A3 "$build/$name-build.log" | head -n 80; return 1; }
}

# Starts Xvfb on a free display, with a screen of the given size (default 1600x1000) for pictures
# of windows at large display scales. Sets DISPLAY and xvfb_pid.
xvfb_pid=
start_xvfb() {
  local n=90 size=${1:-1600x1000}
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  # In a session of its own: Ctrl+C in the terminal must not end the display before the programs
  # on it have been stopped. (setsid forks when started as a group leader; the server's own pid is
  # in its lock file.)
  setsid Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  if [ -s "/tmp/.X$n-lock" ]; then xvfb_pid=$(tr -dc 0-9 <"/tmp/.X$n-lock"); fi
  export DISPLAY=":$n"
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.05; done
  fi
  xvfb_pid=
}

# A persistent wineserver for the build folder's prefix makes each program start take well
# under a second instead of about three.
start_wineserver() {
  export WINEPREFIX="$build/x86_64/wineprefix"
  "$build/x86_64/wine-run" cmd /c exit </dev/null >/dev/null 2>&1 || true   # makes the prefix on first use
  # The server of that first start lingers for a few seconds and would refuse a second one.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  "$wineserver" -p
  # Wine's own background processes (services, devices, desktop) start with the first program
  # and inherit its output; start them now, detached, so that no test's output pipe is held open.
  "$build/x86_64/wine-run" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wineserver() {
  if [ -n "${WINEPREFIX:-}" ]; then "$wineserver" -k 2>/dev/null || true; fi
}

# start_devserver ROOT [SERVICE...]: starts the stand-in servers (devserver/devserver.py) over the
# folder ROOT with the given services (default: files) on 127.0.0.1. They end with stop_devserver,
# or by themselves when this script's shell ends. TLS services get the certificates of
# $devserver_tls_dir (made there when missing; the host's store is left alone). Sets
# devserver_pid, devserver_state (the state file) and devserver_url (the "files" service,
# "http://127.0.0.1:PORT", no trailing slash; empty without that service).
devserver_tls_dir=${devserver_tls_dir:-$build/x86_64/devserver-tls}
devserver_pid=
devserver_state=
devserver_url=
start_devserver() {
  local root=$1; shift
  local arguments=() name tls=0
  for name in "${@:-files}"; do
    arguments+=(--service "$name")
    case $name in *_tls) tls=1 ;; esac
  done
  if [ $tls -eq 1 ]; then
    "$repo/devserver/tls-setup.sh" "$devserver_tls_dir"
    arguments+=(--tls-cert "$devserver_tls_dir/localhost.pem" --tls-key "$devserver_tls_dir/localhost.key")
  fi
  mkdir -p "$root"
  devserver_state=$(mktemp -u "${TMPDIR:-/tmp}/orvane-devserver.XXXXXX.json")
  /usr/bin/python3 -I -B "$repo/devserver/devserver.py" --state "$devserver_state" --root "$root" \
    --watch-pid $$ "${arguments[@]}" >"$build/devserver.log" 2>&1 &
  devserver_pid=$!
  for _ in $(seq 500); do
    [ -f "$devserver_state" ] && break
    kill -0 "$devserver_pid" 2>/dev/null || break
    sleep 0.01
  done
  [ -f "$devserver_state" ] || { echo "the stand-in servers did not start: $build/devserver.log" >&2; return 1; }
  devserver_url=
  if devserver_port files >/dev/null 2>&1; then devserver_url="http://127.0.0.1:$(devserver_port files)"; fi
}

# Ends the stand-in servers and waits until they have closed their ports.
stop_devserver() {
  if [ -n "$devserver_pid" ]; then
    kill "$devserver_pid" 2>/dev/null || true
    wait "$devserver_pid" 2>/dev/null || true
  fi
  devserver_pid=
}

# devserver_port SERVICE: the port of one service of the running stand-in servers.
devserver_port() {
  /usr/bin/python3 -I -c 'import json, sys; print(json.load(open(sys.argv[1]))["services"][sys.argv[2]]["port"])' \
    "$devserver_state" "$1"
}
