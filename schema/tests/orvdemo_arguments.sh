#!/bin/sh
# orvdemo's command line: help and mistakes give the usage and create nothing.
set -u
orvdemo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
expect() { # status, then the command
    want=$1
    shift
    "$orvdemo" "$@" > out.txt 2> err.txt
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "orvdemo $*: status $got, expected $want" >&2
        failed=1
    fi
}
expect 0 --help
grep -q '^usage: orvdemo FILE' out.txt || { echo "--help printed no usage" >&2; failed=1; }
expect 2 --computers 5
expect 2 inventory.db --bogus 1
expect 2 inventory.db --computers many
leftovers=$(ls -A | grep -v -e '^out.txt$' -e '^err.txt$')
[ -z "$leftovers" ] || { echo "files were created: $leftovers" >&2; failed=1; }
expect 0 ./-name --computers 2 --software-rows 3
[ -s ./-name ] || { echo "./-name was not created" >&2; failed=1; }
exit $failed
