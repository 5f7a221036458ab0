#!/usr/bin/env bash
# Makes, once per machine, the certificate the test command signs its Windows files with, in a
# cache outside the tree: a test root and a code-signing certificate it issued. Only tests trust
# this root; a release is signed with a real certificate (README). The folder is the one line on
# standard output:
#   root.pem                  the test root, which the signature checks verify against
#   signing.pem, signing.key  the code-signing certificate and its key
#
# ORV_CACHE_DIR moves the cache (default ~/.cache/orvalis).
set -euo pipefail
exec 3>&1 1>&2

cache=${ORV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvalis}
folder=$cache/test-signing
if [ -e "$folder/.complete" ]; then
    echo "$folder" >&3
    exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/test-signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Ten years: a build tree signed today still verifies when it is looked at again.
days=3650
openssl req -x509 -newkey rsa:3072 -nodes -sha256 -days $days -keyout root.key -out root.pem \
    -subj "/O=Orvalis tests/CN=Orvalis Test Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
openssl req -newkey rsa:3072 -nodes -sha256 -keyout signing.key -out signing.csr \
    -subj "/O=Orvalis tests/CN=Orvalis Test Code Signing"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signing.ext
openssl x509 -req -sha256 -days $days -in signing.csr -CA root.pem -CAkey root.key \
    -set_serial "0x$(openssl rand -hex 8)" -extfile signing.ext -out signing.pem
rm signing.csr signing.ext
# Nothing is issued with the root after this.
rm root.key
chmod 600 signing.key
touch .complete

rm -rf "$folder"
mv "$work" "$folder"
trap - EXIT
echo "$folder" >&3
