#!/bin/sh
# Signs a Windows file (program, DLL, installer or MSI) in place with an Authenticode signature,
# SHA-256, through osslsigncode; with --timestamp also an RFC 3161 time-stamp from that server,
# so that the signature stays valid after the certificate expires. The certificate is a PKCS#12
# file (.pfx, .p12) or a PEM certificate chain with its PEM key (--key). A password of the key or
# the PKCS#12 file comes from the environment variable ORV_SIGNING_PASSWORD, never from the
# command line, and reaches osslsigncode in a file only its owner can read, removed at once.
#
#   sign.sh [--key KEY] [--timestamp URL] [--description TEXT] [--url URL] CERTIFICATE FILE
set -eu
key= timestamp= description= url=
while [ $# -gt 2 ]; do
    case $1 in
    --key) key=$2 ;;
    --timestamp) timestamp=$2 ;;
    --description) description=$2 ;;
    --url) url=$2 ;;
    *) echo "sign.sh: unknown option $1" >&2 && exit 2 ;;
    esac
    shift 2
done
[ $# -eq 2 ] || { echo "usage: sign.sh [options] CERTIFICATE FILE" >&2 && exit 2; }
certificate=$1
file=$2

case $certificate in
*.pfx | *.p12 | *.PFX | *.P12) set -- -pkcs12 "$certificate" ;;
*)
    [ -n "$key" ] || { echo "sign.sh: the PEM certificate $certificate needs its key (--key)" >&2 && exit 2; }
    set -- -certs "$certificate" -key "$key"
    ;;
esac
[ -z "$description" ] || set -- "$@" -n "$description"
[ -z "$url" ] || set -- "$@" -i "$url"
[ -z "$timestamp" ] || set -- "$@" -ts "$timestamp"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${ORV_SIGNING_PASSWORD:-}" ]; then
    (umask 077 && printf '%s' "$ORV_SIGNING_PASSWORD" >"$work/password")
    set -- "$@" -readpass "$work/password"
fi
osslsigncode sign -h sha256 "$@" -in "$file" -out "$work/signed" >"$work/output" 2>&1 || {
    cat "$work/output" >&2
    echo "sign.sh: $file could not be signed" >&2
    exit 1
}
# The signed file replaces the original whole, keeping its permissions.
cat "$work/signed" >"$file"
