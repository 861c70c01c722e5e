#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks it with lintian (Debian's own checker:
# any error or warning fails; its overrides are in the package, each with
# its reason) and tries it as a user gets it. On CI (CI set,
# root on a machine of its own) it is installed with apt-get, elsewhere
# unpacked into a scratch root with dpkg -x (no root needed). Then each
# program's -version runs from the install, OstrelDecode reads a film
# through the film reader module, man -w finds each manual page,
# the bash completion is there and registers the program; on CI the package
# is removed again and the programs must be gone.
set -euo pipefail
cd "$(dirname "$0")/.."

programs=(OstrelEncode OstrelDecode OstrelHTML OstrelVobSub OstrelOCR)
passed=0
failed=0

check() {
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then
        ((++passed))
    else
        ((++failed))
        echo "FAIL: $what"
    fi
}

echo "== Debian package =="
scripts/package.sh
deb=$(ls out/package/ostrel_*.deb)
version=$(dpkg-deb -f "$deb" Version)
# The programs print the version without the package's Debian revision.
upstream_version=${version%-*}

# lintian prints its tags; an error or a warning fails the check.
lintian_log=$(mktemp)
if lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$lintian_log" 2>&1; then
    ((++passed))
else
    ((++failed))
    echo "FAIL: lintian $deb"
fi
sed 's/^/  lintian: /' "$lintian_log"
rm -f "$lintian_log"

check "the package is ostrel in section video" \
    test "$(dpkg-deb -f "$deb" Package)/$(dpkg-deb -f "$deb" Section)" = ostrel/video
check "Depends names tesseract-ocr-eng and the engine's library" \
    bash -c '[[ $1 == *tesseract-ocr-eng* && $1 == *libtesseract* ]]' - "$(dpkg-deb -f "$deb" Depends)"

check "the package's copyright and compressed changelog are in its documentation" \
    bash -c 'files=$(dpkg-deb -c "$1") && grep -q " ./usr/share/doc/ostrel/copyright$" <<<"$files" &&
        grep -q " ./usr/share/doc/ostrel/changelog.Debian.gz$" <<<"$files"' - "$deb"
check "the changelog's newest entry is the package's version" \
    bash -c '[[ $(dpkg-deb --fsys-tarfile "$1" | tar -xOf - ./usr/share/doc/ostrel/changelog.Debian.gz | gzip -dc |
        head -n 1) == "ostrel ($2) "* ]]' - "$deb" "$version"

scratch=""
installed_with_apt=false
cleanup() {
    [[ -n $scratch ]] && rm -rf "$scratch"
    if $installed_with_apt; then
        apt_get remove ostrel >/dev/null || true
    fi
}
trap cleanup EXIT

# apt_get ARGS...: apt-get without questions; its output only when it fails.
apt_get() {
    local log
    if ! log=$(DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@" 2>&1); then
        echo "$log"
        return 1
    fi
}

if [[ -n ${CI:-} ]]; then
    mode="installed with apt-get"
    if ! apt_get install "$PWD/$deb"; then
        echo "FAIL: apt-get install $deb"
        echo "package: $passed passed, $((failed + 1)) failed"
        exit 1
    fi
    installed_with_apt=true
    root=""
    man_path=""
else
    mode="unpacked with dpkg -x"
    scratch=$(mktemp -d)
    dpkg -x "$deb" "$scratch"
    root=$scratch
    man_path=$scratch/usr/share/man
fi

for program in "${programs[@]}"; do
    binary=$root/usr/bin/$program
    check "$program -version exits 0 and prints the version screen" \
        bash -c 'out=$("$1" -version) && grep -q "^$2 version $3" <<<"$out" && grep -q "Bug report" <<<"$out"' \
        - "$binary" "$program" "$upstream_version"
    check "man -w $program finds its page in the install" \
        bash -c '[[ -z $1 ]] || export MANPATH=$1; page=$(man -w "$2") && [[ $page == "$3/usr/share/man/man1/$2.1"* ]]' \
        - "$man_path" "$program" "$root"
    completion=$root/usr/share/bash-completion/completions/$program
    check "the bash completion of $program is installed and registers it" \
        bash -c 'source "$1" && complete -p "$2" | grep -q _ostrel' - "$completion" "$program"
done

# The film reader is a module of the install, loaded when a film is read:
# a film without subtitles (made by ffmpeg) is read and noted, not failed.
film_folder=$(mktemp -d)
check "the installed OstrelDecode loads its film reader and reads a Matroska file" \
    bash -c 'ffmpeg -v error -f lavfi -i color=c=black:s=64x64:d=1 -c:v ffv1 "$2/film.mkv" &&
        err=$(cd "$2" && "$1" film.mkv 2>&1 >/dev/null) && grep -q "no picture subtitles" <<<"$err"' \
    - "$root/usr/bin/OstrelDecode" "$film_folder"
rm -rf "$film_folder"

if $installed_with_apt; then
    check "apt-get remove ostrel" apt_get remove ostrel
    installed_with_apt=false
    for program in "${programs[@]}"; do
        check "$program is gone after apt-get remove" test ! -e "/usr/bin/$program"
    done
    check "the manual pages are gone after apt-get remove" \
        bash -c '! ls /usr/share/man/man1/Ostrel*.1* 2>/dev/null'
fi

echo "$deb $mode: $passed checks passed, $failed failed"
echo "package: $passed passed, $failed failed"
((failed == 0))
