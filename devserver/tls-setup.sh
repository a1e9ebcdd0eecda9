#!/usr/bin/env bash
# Makes the private test certificate authority and a "localhost" server certificate for the
# stand-in's TLS services.
#
#   devserver/tls-setup.sh FOLDER
#
# FOLDER (a build folder's "devserver-tls") receives ca.pem, ca.key, localhost.pem, localhost.key;
# existing valid files are kept. One authority per build folder. Its private key lies unencrypted
# in the build folder, so nothing outside the tests may trust it: the machine's certificate store
# is never touched. Programs under test trust it through the "CaFile" setting (libcurl) or, for
# WinHTTP, through the root store of the build's own Wine prefix (the ctest fixture
# "devserver_tls" adds it there). The authority may vouch for loopback names only: name
# constraints, which OpenSSL enforces (WinHTTP under Wine and mbedTLS 2.28 ignore them). They are
# not marked critical: marked so, both of those refuse the authority outright (measured).
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: tls-setup.sh FOLDER" >&2; exit 2; }
folder=$1
mkdir -p "$folder"
cd "$folder"

tag=$(printf '%s' "$(pwd)" | sha1sum | cut -c1-12)

quietly() { # runs a command, showing its messages only when it fails
  local out
  out=$("$@" 2>&1) || { printf '%s\n' "$out" >&2; return 1; }
}

valid() { # certificate file, valid for at least a day more
  [ -s "$1" ] && openssl x509 -in "$1" -noout -checkend 86400 >/dev/null 2>&1
}

constrained() { # an authority limited to the loopback names
  openssl x509 -in "$1" -noout -ext nameConstraints 2>/dev/null | grep -q 'DNS:localhost'
}

if ! valid ca.pem || [ ! -s ca.key ] || ! constrained ca.pem; then
  quietly openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
    -subj "/CN=Orvane test authority $tag" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -addext "nameConstraints=permitted;DNS:localhost,permitted;IP:127.0.0.0/255.0.0.0" \
    -keyout ca.key -out ca.pem
  chmod 0600 ca.key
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
