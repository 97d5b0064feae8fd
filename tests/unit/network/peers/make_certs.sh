#!/bin/sh
# Makes a test certificate authority and two server certificates it signs,
# with the openssl command line, in DIR:
#   ca.pem                     the authority (for SSL_CERT_FILE)
#   good.pem, good.key         subjectAltName DNS:localhost
#   wrongsan.pem, wrongsan.key common name localhost, subjectAltName DNS:other.example
#   self.pem, self.key         DNS:localhost, signed by itself (no trusted root)
set -eu
dir="$1"
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Quoxel test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null
leaf() {
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null
  printf 'subjectAltName=%s\n' "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -out "$1.pem" -days 2 -extfile "$1.ext" 2>/dev/null
}
leaf good localhost DNS:localhost
leaf wrongsan localhost DNS:other.example
openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost" 2>/dev/null
