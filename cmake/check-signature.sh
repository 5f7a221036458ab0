#!/bin/sh
# Checks the Authenticode signature of a Windows file: present, SHA-256, matching the file as it
# is, from a certificate that chains to a root of ROOTS (a PEM file; default the system's
# certificates); with --timestamped also an RFC 3161 time-stamp from a server under those roots.
#
#   check-signature.sh [--timestamped] FILE [ROOTS]
set -eu
timestamped=
if [ "${1:-}" = --timestamped ]; then
    timestamped=yes
    shift
fi
file=$1
roots=${2:-}
fail() {
    echo "$file: $*" >&2
    exit 1
}

[ -f "$file" ] || fail "no such file"
if [ -n "$roots" ]; then
    set -- -CAfile "$roots" -TSA-CAfile "$roots"
else
    set --
fi
output=$(osslsigncode verify "$@" -in "$file" 2>&1) || {
    echo "$output" >&2
    echo "$output" | grep -q '^No signature found' && fail "is not signed"
    fail "its signature does not verify"
}
echo "$output" | grep -Eq '^Message digest algorithm *: SHA256' || fail "is not signed with SHA-256"
echo "$output" | grep -q '^Signature verification: ok' || fail "its signature does not verify"
if [ -n "$timestamped" ]; then
    echo "$output" | grep -q '^Timestamp is not available' && fail "its signature carries no time-stamp"
    echo "$output" | grep -q '^Timestamp Server Signature verification: ok' || fail "its time-stamp does not verify"
fi
echo "$output" | sed -n 's/^[[:space:]]*Subject: /signed by /p' | head -1 | sed "s|^|$file: |"
