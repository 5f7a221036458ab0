#!/usr/bin/env bash
# The one test command: installs what is missing, builds the static Qt for Windows once per
# machine (scripts/build-windows-qt.sh), then configures, builds and tests every preset (native,
# asan with the fuzz targets, win64 with orvconsole.exe under Wine, win64-release with the console
# that ships, win32 artefact checks and the installer that packs that console). The Windows files
# are signed with a test certificate made once per machine (scripts/make-test-certificate.sh).
# Every preset runs even after a failure; the exit status is non-zero if any step failed.
set -uo pipefail

cd "$(dirname "$0")/.."
./scripts/install-deps.sh || exit 1

jobs=$(nproc)
failed=()

echo "=== Qt for Windows"
if ORV_WINDOWS_QT_DIR=$(./scripts/build-windows-qt.sh); then
    export ORV_WINDOWS_QT_DIR
else
    failed+=(windows-qt)
fi

# The Windows presets sign what they build, as a release is signed, and check every signature.
echo "=== Test certificate"
if signing=$(./scripts/make-test-certificate.sh); then
    export ORV_SIGNING_CERTIFICATE=$signing/signing.pem ORV_SIGNING_KEY=$signing/signing.key
    export ORV_SIGNING_ROOTS=$signing/root.pem
else
    failed+=(test-certificate)
fi

for preset in native asan win64 win64-release win32; do
    echo "=== ${preset}: configure, build, test"
    if cmake --preset "$preset" >/dev/null \
        && cmake --build --preset "$preset" --parallel "$jobs" \
        && ctest --preset "$preset" --parallel "$jobs"; then
        echo "=== ${preset}: passed"
    else
        echo "=== ${preset}: FAILED"
        failed+=("$preset")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "test.sh: failed presets: ${failed[*]}"
    exit 1
fi
echo "test.sh: all presets passed"
