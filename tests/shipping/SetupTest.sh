#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/setup.sh run by a normal user: an unused uid with a scratch home, on a copy of the
# checkout that the uid owns, with the build's artefacts copied in (so nothing is compiled again).
# In each case it may write only inside its checkout and its home, and goes through sudo only to
# install missing packages; without sudo it names the command to run as root and stops.
# Needs root to take on the other uid (skipped, exit 77, without it).
#   SetupTest.sh <source folder> <build folder>
set -euo pipefail
source_dir="$1"
build_dir="$2"

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv > /dev/null; then
    echo "SKIP: running as another user needs root and setpriv"
    exit 77
fi

# An unused uid: no account and no group of that number.
uid=""
for candidate in $(seq 61234 61334); do
    if ! getent passwd "$candidate" > /dev/null && ! getent group "$candidate" > /dev/null; then
        uid=$candidate
        break
    fi
done
[ -n "$uid" ] || { echo "SKIP: no unused uid found"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

source "$(dirname "$0")/ShellTestHelpers.sh"

# The checkout without its build folders, and the artefacts setup.sh installs and runs.
checkout="$scratch/checkout"
mkdir -p "$checkout"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./out -cf - . | tar -C "$checkout" -xf -
artefacts=build/Vantrel3_artefacts/Release
mkdir -p "$checkout/$artefacts" "$checkout/build/tools/render"
cp -R "$build_dir/Vantrel3_artefacts/Release/VST3" "$build_dir/Vantrel3_artefacts/Release/LV2" "$checkout/$artefacts/"
cp "$build_dir/tools/render/vantrel3-render" "$checkout/build/tools/render/"
chown -R "$uid:$uid" "$checkout"
factory_presets=$(HOME="$scratch" "$build_dir/tools/render/vantrel3-render" --list-presets | grep -c '^Factory/')
rm -rf "$scratch/Documents"

# Stand-ins the cases put first on PATH: a dpkg-query that reports sox missing, and a sudo that
# records what it was asked to do.
mkdir -p "$scratch/sox-missing" "$scratch/recording-sudo" "$scratch/no-sudo"
cat > "$scratch/sox-missing/dpkg-query" << 'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = sox ] && exit 1
exec /usr/bin/dpkg-query "$@"
STUB
cat > "$scratch/recording-sudo/sudo" << STUB
#!/bin/sh
echo "\$*" >> "$scratch/sudo.log"
STUB
chmod 755 "$scratch"/*/dpkg-query "$scratch"/*/sudo
# Every command of the system except sudo.
for folder in /usr/local/bin /usr/bin /bin; do
    for command in "$folder"/*; do
        name="${command##*/}"
        [ "$name" = sudo ] || [ -e "$scratch/no-sudo/$name" ] || ln -s "$command" "$scratch/no-sudo/$name"
    done
done
system_path=/usr/local/bin:/usr/bin:/bin

# Each case: name | PATH | expected exit (0 or fail) | what sudo must have been asked (or nothing).
cases=(
    "packages present|$scratch/recording-sudo:$system_path|0|"
    "sox missing, sudo present|$scratch/sox-missing:$scratch/recording-sudo:$system_path|0|apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends sox"
    "sox missing, no sudo|$scratch/sox-missing:$scratch/no-sudo|fail|"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name path expected asked <<< "$row"
    echo "--- $name ($SECONDS s)"
    home="$scratch/home"
    rm -rf "$home" "$checkout/out" "$scratch/sudo.log"
    mkdir -m 700 "$home"
    chown "$uid:$uid" "$home"
    touch "$scratch/sudo.log"
    chmod 666 "$scratch/sudo.log"
    touch "$scratch/started"
    sleep 1

    status=0
    setpriv --reuid="$uid" --regid="$uid" --clear-groups \
        env -i "PATH=$path" "HOME=$home" VANTREL3_PREBUILT=1 VANTREL3_DEMO_SECONDS=0.25 VANTREL3_JOBS=2 \
        bash "$checkout/scripts/setup.sh" > "$scratch/out.log" 2> "$scratch/err.log" || status=$?

    if [ "$expected" = 0 ]; then
        [ $status -eq 0 ] || fail "$name: setup.sh failed ($status): $(tail -5 "$scratch/err.log")"
        for installed in .vst3/Vantrel3.vst3/Contents/"$(uname -m)"-linux/Vantrel3.so .lv2/Vantrel3.lv2/libVantrel3.so .lv2/Vantrel3.lv2/dsp.ttl; do
            if [ ! -f "$home/$installed" ]; then
                fail "$name: ~/$installed was not installed"
            elif [ "$(stat -c %u "$home/$installed")" != "$uid" ]; then
                fail "$name: ~/$installed does not belong to the user"
            fi
        done
        renders=$(find "$checkout/out" -name '*.wav' -size +1k | wc -l)
        [ "$renders" -eq $((1 + 6 + factory_presets)) ] || fail "$name: $renders demo renders, expected $((1 + 6 + factory_presets))"
    else
        [ $status -ne 0 ] || fail "$name: setup.sh went on without the packages"
        grep -q "apt-get install --no-install-recommends sox" "$scratch/err.log" || fail "$name: no command to run as root in: $(cat "$scratch/err.log")"
        grep -q "root" "$scratch/err.log" || fail "$name: the message does not say root is needed"
        [ ! -e "$home/.vst3" ] && [ ! -e "$checkout/out" ] || fail "$name: it went on after the message"
    fi

    # sudo was asked for exactly the missing package's installation (after the package lists).
    if [ -n "$asked" ]; then
        grep -q -- "$asked\$" "$scratch/sudo.log" || fail "$name: sudo was not asked to install: $(cat "$scratch/sudo.log")"
        [ "$(wc -l < "$scratch/sudo.log")" -eq 2 ] || fail "$name: sudo was asked for more: $(cat "$scratch/sudo.log")"
    else
        [ ! -s "$scratch/sudo.log" ] || fail "$name: sudo was used: $(cat "$scratch/sudo.log")"
    fi

    # Nothing of the user's outside its checkout and home (a uid without an account can write only
    # in the system's world-writable folders), and nothing changed there by anyone else.
    strays=$(find /tmp /var/tmp /dev/shm /run/lock \( -path "$scratch" \) -prune -o -user "$uid" -print 2> /dev/null | head -20)
    [ -z "$strays" ] || fail "$name: files written outside the checkout and home: $strays"
    others=$(find "$checkout" "$home" -newer "$scratch/started" ! -user "$uid" -print | head -5)
    [ -z "$others" ] || fail "$name: files there written by another user: $others"
done

echo "setup.sh as uid $uid: ${#cases[@]} cases in $SECONDS s"
finish
