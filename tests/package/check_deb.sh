#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, installs it, uses it as a
# user would, and removes it again.
#
#   tests/package/check_deb.sh BUILD_FOLDER
#
# Run as root on a Debian machine with dpkg-dev, file, man-db and lintian, and without
# a tavir package installed. lintian must find no error and no warning in the package. The installed tavir assembles the examples in an empty folder
# (so it must find the installed INSTR.SET) and must give the object files of
# examples/expected; "man -w" must find both pages. The package is removed again even
# when a check fails, and every path it brought must be gone afterwards.
set -euo pipefail

build=$(cd "${1:?usage: check_deb.sh BUILD_FOLDER}" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
say() { echo "check_deb.sh: $*"; }
fail() { say "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "dpkg -i needs root"
is_installed() { [ "$(dpkg-query -W -f='${Status}' tavir 2>/dev/null)" = "install ok installed" ]; }
is_installed && fail "a tavir package is installed already; remove it first"

say "building the packages"
rm -f "$build"/packages/tavir_*.deb "$build"/packages/tavir-*.tar.gz
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/packages/tavir_*.deb)
tarball=$(ls "$build"/packages/tavir-*.tar.gz)
members=$(tar -tzf "$tarball")
for member in bin/tavir bin/tavir-dis share/tavir/INSTR.SET share/man/man1/tavir.1.gz \
              share/man/man1/tavir-dis.1.gz share/man/man5/tavir-instrset.5.gz \
              share/doc/tavir/copyright share/doc/tavir/changelog.gz \
              share/doc/tavir/examples/expected/CHASER.OBJ; do
  grep -q "/$member\$" <<<"$members" || fail "$(basename "$tarball") lacks $member"
done
say "$(basename "$tarball") holds the program, INSTR.SET, the pages and the documents"
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends Section Description
dpkg-deb --contents "$deb" | awk '{print $NF}'

say "lintian: no error and no warning"
command -v lintian >/dev/null || fail "lintian is not installed (Debian package lintian)"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" ||
  fail "lintian finds errors or warnings in $(basename "$deb")"

scratch=$(mktemp -d)
installed=false
cleanup() {
  if $installed && dpkg-query -W tavir >/dev/null 2>&1; then
    say "removing the package after a failure"
    dpkg -r tavir >/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# What exists before: afterwards the machine must look the same for every path the
# package names.
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' \
  >"$scratch/paths"
while read -r path; do
  [ -e "$path" ] && echo "$path"
done <"$scratch/paths" >"$scratch/existing_before" || true
while read -r path; do
  case $path in
    /usr/bin/tavir|/usr/bin/tavir-dis|/usr/share/tavir*|/usr/share/doc/tavir*|/usr/share/man/man*/tavir*)
      fail "$path exists before the package is installed" ;;
  esac
done <"$scratch/existing_before"

# Docker-style images tell dpkg to leave out manual pages and documents
# (path-exclude in /etc/dpkg/dpkg.cfg.d). This package's own paths are included
# again for the check, and the check says so: on such a machine "man tavir" would not
# work for a user either.
include=()
excludes=$(grep -hs '^path-exclude' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* || true)
if grep -q '/usr/share/\(man\|doc\)' <<<"$excludes"; then
  say "NOTE: this machine's dpkg configuration leaves out manual pages or documents:"
  grep -Hs '^path-exclude' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* || true
  say "NOTE: installing with --path-include for the package's own pages and documents"
  include=(--path-include='/usr/share/man/man*/tavir*' --path-include='/usr/share/doc/tavir*')
fi

say "installing"
installed=true
dpkg "${include[@]}" -i "$deb"
dpkg -L tavir >"$scratch/listed"

say "assembling the examples in an empty folder with /usr/bin/tavir"
# A plain search path, so that only the installed INSTR.SET can be found.
mkdir "$scratch/work"
cp /usr/share/doc/tavir/examples/*.ASM "$scratch/work/"
[ ! -e "$scratch/work/INSTR.SET" ] || fail "the work folder holds an INSTR.SET"
for source in "$scratch"/work/*.ASM; do
  name=$(basename "$source" .ASM)
  status=0
  (cd "$scratch/work" && env PATH=/usr/bin:/bin /usr/bin/tavir "$name" >"$name.screen") ||
    status=$?
  [ "$status" -eq 0 ] || { cat "$scratch/work/$name.screen"; fail "tavir $name: status $status"; }
  grep -q 'Assembly complete -- no errors detected.' "$scratch/work/$name.screen" ||
    { cat "$scratch/work/$name.screen"; fail "tavir $name did not complete"; }
  cmp "$scratch/work/$name.OBJ" "$repo/examples/expected/$name.OBJ" ||
    fail "$name.OBJ differs from examples/expected"
  cmp "$scratch/work/$name.OBJ" "/usr/share/doc/tavir/examples/expected/$name.OBJ" ||
    fail "$name.OBJ differs from the installed expected file"
  say "  $name.OBJ as expected"
done

say "each object file back to a source with /usr/bin/tavir-dis, and that source rebuilt"
for source in "$scratch"/work/*.ASM; do
  name=$(basename "$source" .ASM)
  (cd "$scratch/work" && env PATH=/usr/bin:/bin /usr/bin/tavir "$name" -b >/dev/null &&
    env PATH=/usr/bin:/bin /usr/bin/tavir-dis -o "BACK$name.ASM" "$name.OBJ" &&
    env PATH=/usr/bin:/bin /usr/bin/tavir "BACK$name" -b >"BACK$name.screen") ||
    fail "tavir-dis $name.OBJ, then tavir BACK$name: status $?"
  grep -q 'Assembly complete -- no errors detected.' "$scratch/work/BACK$name.screen" ||
    { cat "$scratch/work/BACK$name.screen"; fail "tavir BACK$name did not complete"; }
  cmp "$scratch/work/BACK$name.BIN" "$scratch/work/$name.BIN" ||
    fail "BACK$name.BIN differs from $name.BIN"
  say "  BACK$name.BIN as $name.BIN"
done

say "the manual pages"
page1=$(man -w tavir) || fail "man -w tavir finds no page"
page5=$(man -w 5 tavir-instrset) || fail "man -w 5 tavir-instrset finds no page"
pagedis=$(man -w tavir-dis) || fail "man -w tavir-dis finds no page"
echo "  $pagedis"
echo "  $page1"
echo "  $page5"
shown=$(man -P cat tavir 2>/dev/null) || fail "man tavir shows no page"
grep -q 'INSTR.SET SEARCH' <<<"$shown" || fail "man tavir shows another page"

say "removing"
dpkg -r tavir
installed=false
is_installed && fail "dpkg still knows tavir as installed"
left=0
while read -r path; do
  [ -z "$path" ] && continue
  if grep -qxF "$path" "$scratch/existing_before"; then
    [ -e "$path" ] || { say "gone, but was there before: $path"; left=1; }
  elif [ -e "$path" ]; then
    say "left behind: $path"
    left=1
  fi
done < <(cat "$scratch/paths" "$scratch/listed" | sort -u)
[ "$left" -eq 0 ] || fail "the machine is not as it was"
say "ok: installed, used, and removed without a trace"
