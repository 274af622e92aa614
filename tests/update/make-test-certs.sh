#!/bin/sh
# Makes the certificates of the update-check tests: a test authority the
# client is told to trust, a server certificate for localhost signed by it,
# and one for localhost from an authority nobody trusts.
# Usage: make-test-certs.sh <output folder>
set -eu
out=${1:?usage: make-test-certs.sh <output folder>}
mkdir -p "$out"
cd "$out"
ossl() { openssl "$@" 2>/dev/null; }

make_ca() { # make_ca <name> <subject>
    ossl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.crt" -days 3650 \
        -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign"
}
make_server() { # make_server <name> <ca>
    ossl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=localhost"
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' > "$1.ext"
    ossl x509 -req -in "$1.csr" -CA "$2.crt" -CAkey "$2.key" -CAcreateserial -out "$1.crt" \
        -days 3650 -extfile "$1.ext"
    rm -f "$1.csr" "$1.ext"
}

make_ca test-ca "Regiemonitor Test CA"
make_server server test-ca
make_ca stranger-ca "Untrusted Test CA"
make_server stranger stranger-ca
