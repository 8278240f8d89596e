#!/usr/bin/env bash
# The install rules and the Debian package put the program and its man page where they
# say: under the prefix given, inside DESTDIR, and in the package's file list.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "package_test: $*" >&2; exit 1; }

# The man page of a tree: compressed when gzip was found at configure time.
man_page() {
  local dir=$1/share/man/man1
  if [ -f "$dir/vitrine.1.gz" ]; then echo "$dir/vitrine.1.gz"; else echo "$dir/vitrine.1"; fi
}
man_text() { case $1 in *.gz) gzip -dc "$1" ;; *) cat "$1" ;; esac; }

check_tree() {
  local root=$1 prefix=$2
  [ -x "$root$prefix/bin/vitrine" ] || fail "no program at $prefix/bin/vitrine"
  cmp -s "$root$prefix/bin/vitrine" "$build/vitrine" || fail "$prefix/bin/vitrine is not the built program"
  local page
  page=$(man_page "$root$prefix")
  [ -f "$page" ] || fail "no man page under $prefix/share/man/man1"
  # The page renders without warnings and documents both commands.
  local rendered
  rendered=$(man_text "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed: $rendered"
  [ -z "$rendered" ] || fail "man page warnings: $rendered"
  man_text "$page" | grep -q '^\.TP' || fail "man page has no entries"
  for word in export check VITRINE_HOME .DAT .INF .KEY; do
    man_text "$page" | grep -qF -- "$word" || fail "man page does not mention $word"
  done
  if man_text "$page" | grep -q '@PROJECT_VERSION@'; then fail "man page version not filled in"; fi
}

# Staged installs: DESTDIR and two prefixes; nothing lands outside DESTDIR.
for prefix in /usr /opt/vitrine; do
  root="$tmp/stage${prefix//\//_}"
  DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
  check_tree "$root" "$prefix"
  unexpected=$(cd "$root" && find . -type f | grep -v -e "^\.$prefix/bin/vitrine\$" -e "^\.$prefix/share/man/man1/vitrine\.1" || true)
  [ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"
done

# The installed program runs its commands on the data folder of VITRINE_HOME.
bin="$tmp/stage_usr/usr/bin/vitrine"
[ "$("$bin" --version)" = "vitrine $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "--version does not give the project's version"
data="$tmp/data"
mkdir -p "$data/A"
printf '%-117s 1  \0\0\0\0\0\0\0' 'A,B' >"$data/A/T.DAT"
status=0
out=$(VITRINE_HOME="$data" "$bin" export A:T | od -c) || status=$?
expected=$(printf 'Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)\r\n"A,B",,,,,,,\r\n' | od -c)
[ "$status" = 0 ] && [ "$out" = "$expected" ] || fail "export gave status $status and: $out"
status=0
out=$(VITRINE_HOME="$data" "$bin" check A:T) || status=$?
[ "$status" = 1 ] || fail "check of a database without its code file gave status $status"
grep -qx 'A:T.INF is missing.' <<<"$out" || fail "check said: $out"
status=0
out=$(VITRINE_HOME="$data" "$bin" check A:NONE 2>"$tmp/err") || status=$?
[ "$status" = 2 ] && [ -z "$out" ] && grep -q '^vitrine: ' "$tmp/err" || fail "check of no database gave status $status"

# The Debian package, when the tools to build and read one are here.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >/dev/null
  deb=$(find "$tmp/pkg" -maxdepth 1 -name 'vitrine_*.deb' | head -n 1)
  [ -n "$deb" ] || fail "cpack made no .deb"
  [ "$(dpkg-deb -f "$deb" Package)" = vitrine ] || fail "package name"
  dpkg-deb -f "$deb" Depends | grep -q libncursesw || fail "package does not depend on ncursesw"
  dpkg-deb -f "$deb" Depends | grep -q fonts-dejavu-core || fail "package does not depend on the report font"
  listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
  grep -qx './usr/bin/vitrine' <<<"$listing" || fail "package does not list /usr/bin/vitrine"
  grep -q '^\./usr/share/man/man1/vitrine\.1' <<<"$listing" || fail "package does not list the man page"
  dpkg-deb -x "$deb" "$tmp/unpacked"
  [ -x "$tmp/unpacked/usr/bin/vitrine" ] || fail "the package's /usr/bin/vitrine is missing"
  [ -f "$(man_page "$tmp/unpacked/usr")" ] || fail "the package's man page is missing"
fi
echo "package_test: ok"
