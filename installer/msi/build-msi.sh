#!/bin/sh
# Builds orvalis.msi from orvalis.wxs with wixl, then adds with msibuild what wixl cannot say:
# the lines of orv.ini (settings.idt, written by WriteIniValues) and their components' conditions
# and permanence, an upgrade over the same version (a rebuilt package), a shortcut to the file
# rather than to the feature, the size, and SERVER and DATABASENAME as properties a managed
# installation may pass. Signed at the end when a signing command is given.
#
#   build-msi.sh OUTPUT VERSION CONSOLE TRIGGER ICON MANUFACTURER SUPPORT-URL [SIGN-COMMAND...]
set -eu
output=$1 version=$2 console=$3 trigger=$4 icon=$5 manufacturer=$6 support_url=$7
shift 7
here=$(cd "$(dirname "$0")" && pwd)
# Every version's: a major upgrade finds the installed one by it. Never change it.
upgrade_code=5819F63A-8ADA-4DF8-A402-A29A6AC7988C

work=$(mktemp -d "$output.XXXXXX")
trap 'rm -rf "$work"' EXIT
# wixl takes the files' paths relative to where it runs, which is the root.
relative() { realpath --relative-to=/ "$1"; }
console=$(relative "$console") trigger=$(relative "$trigger") icon=$(relative "$icon")
(cd / && wixl --arch x64 -D UpgradeCode=$upgrade_code -D Version="$version" -D ConsoleExe="$console" \
    -D TriggerExe="$trigger" -D ConsoleIcon="$icon" -D Manufacturer="$manufacturer" \
    -D SupportUrl="$support_url" -o "$work/orvalis.msi" "$here/orvalis.wxs") 2>"$work/wixl.log" || {
    cat "$work/wixl.log" >&2
    exit 1
}
cp "$here/settings.idt" "$work/IniFile.idt"
# What the list of installed programs gives as the size, in KiB, where the system does not work
# it out itself.
size=$(( ($(stat -c %s "/$console") + $(stat -c %s "/$trigger") + 1023) / 1024 ))
# 256 is a 64-bit component, 16 a permanent one; 513 an upgrade that migrates the features and
# takes the same version too (VersionMax inclusive).
msibuild "$work/orvalis.msi" -i "$work/IniFile.idt" \
    -q "UPDATE Component SET Condition = 'SERVER', Attributes = 272 WHERE Component = 'ServerSetting'" \
    -q "UPDATE Component SET Condition = 'DATABASENAME', Attributes = 272 WHERE Component = 'DatabaseSetting'" \
    -q "UPDATE Component SET Attributes = 272 WHERE Component = 'DefaultSettings'" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteIniValues', 5100)" \
    -q "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'" \
    -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES ('{$upgrade_code}', '$version', 513, 'WIX_UPGRADE_DETECTED')" \
    -q "UPDATE Shortcut SET Target = '[#orvconsole.exe]' WHERE Shortcut = 'ConsoleShortcut'" \
    -q "INSERT INTO Property (Property, Value) VALUES ('ARPSIZE', '$size')" \
    -q "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;SERVER;DATABASENAME' WHERE Property = 'SecureCustomProperties'"
if [ $# -gt 0 ]; then
    "$@" "$work/orvalis.msi"
fi
mv "$work/orvalis.msi" "$output"
