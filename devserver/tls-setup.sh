#!/usr/bin/env bash
# Makes the private test certificate authority and a "localhost" server certificate for the
# stand-in's TLS services, and makes the host trust that authority.
#
#   devserver/tls-setup.sh FOLDER [--no-install]
#
# FOLDER (a build folder's "devserver-tls") receives ca.pem, ca.key, localhost.pem, localhost.key;
# existing valid files are kept. The authority is installed into the host's certificate store
# (/usr/local/share/ca-certificates, update-ca-certificates; needs root or sudo) because WinHTTP
# under Wine trusts only authorities of the host store, read when a Wine prefix starts using
# certificates. One authority per build folder; the installed file is named after the folder, so
# running this again is harmless. Nothing here is ever committed.
set -euo pipefail

folder=${1:?usage: tls-setup.sh FOLDER [--no-install]}
install_ca=1
[ "${2:-}" = --no-install ] && install_ca=0
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
cd "$folder"

tag=$(printf '%s' "$folder" | sha1sum | cut -c1-12)

quietly() { # runs a command, showing its messages only when it fails
  local out
  out=$("$@" 2>&1) || { printf '%s\n' "$out" >&2; return 1; }
}

valid() { # certificate file, valid for at least a day more
  [ -s "$1" ] && openssl x509 -in "$1" -noout -checkend 86400 >/dev/null 2>&1
}

if ! valid ca.pem || [ ! -s ca.key ]; then
  quietly openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
    -subj "/CN=Orvane test authority $tag" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout ca.key -out ca.pem
  rm -f localhost.pem
fi

if ! valid localhost.pem || ! openssl verify -CAfile ca.pem localhost.pem >/dev/null 2>&1; then
  quietly openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=localhost" \
    -keyout localhost.key -out localhost.csr
  cat >localhost.ext <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost
EXT
  quietly openssl x509 -req -in localhost.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 825 \
    -sha256 -extfile localhost.ext -out localhost.pem
  rm -f localhost.csr localhost.ext
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

# Each installed authority is listed with the folder it came from, so that authorities of build
# folders that are gone can be taken out of the store again.
store=/usr/local/share/ca-certificates
index=/var/lib/orvane-test-authorities
installed=$store/orvane-test-$tag.crt
if [ $install_ca -eq 1 ]; then
  changed=0
  if [ -d "$index" ]; then
    for entry in "$index"/*; do
      [ -f "$entry" ] || continue
      if [ ! -s "$(cat "$entry")/ca.pem" ]; then
        as_root rm -f "$store/orvane-test-$(basename "$entry").crt" "$entry"
        changed=1
      fi
    done
  fi
  if ! cmp -s ca.pem "$installed"; then
    as_root install -m 0644 ca.pem "$installed"
    changed=1
  fi
  if ! grep -qsxF "$folder" "$index/$tag"; then
    as_root mkdir -p "$index"
    printf '%s\n' "$folder" | as_root tee "$index/$tag" >/dev/null
  fi
  [ $changed -eq 0 ] || quietly as_root update-ca-certificates
fi
