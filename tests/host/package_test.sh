#!/usr/bin/env bash
# `make install` puts the stripped program, the documents program, the man page, the
# bash completion and the documents where they belong, under the prefix given and inside
# DESTDIR; `make uninstall` takes away all of it and only it; the Debian package holds
# the same files, depends on every library the two programs link and passes lintian
# without an error; the screen program links none of the documents' libraries, and the
# package's programs write a report and a spreadsheet.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d)

# The test's own installs must not take the place of a developer's install record.
for record in install_files.txt install_folders.txt; do
  if [ -e "$build/$record" ]; then cp -p "$build/$record" "$tmp/saved.$record"; fi
done
restore_records() {
  for record in install_files.txt install_folders.txt; do
    rm -f "$build/$record"
    if [ -e "$tmp/saved.$record" ]; then mv "$tmp/saved.$record" "$build/$record"; fi
  done
  rm -rf "$tmp"
}
trap restore_records EXIT

fail() { echo "package_test: $*" >&2; exit 1; }
# Any other command that fails says where.
trap 'echo "package_test: line $LINENO failed: $BASH_COMMAND" >&2' ERR

version=$(sed -n '1s/^vitrine (\([^)]*\)).*/\1/p' "$src/CHANGELOG")
[ -n "$version" ] || fail "CHANGELOG does not begin with a version"

# A program without a symbol table or debug information.
check_stripped() {
  local sections
  sections=$(readelf -S -W "$1") || fail "readelf cannot read $1"
  if grep -qE '\.(symtab|debug_[a-z]+) ' <<<"$sections"; then
    fail "$1 is not stripped: $(grep -oE '\.(symtab|debug_[a-z]+) ' <<<"$sections" | tr '\n' ' ')"
  fi
}

# The documents of a tree with the prefix given.
check_documents() {
  local usr=$1
  local page=$usr/share/man/man1/vitrine.1.gz doc=$usr/share/doc/vitrine
  [ -f "$page" ] || fail "no man page at $page"
  local warnings
  warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed: $warnings"
  [ -z "$warnings" ] || fail "man page warnings: $warnings"
  gzip -dc "$page" >"$tmp/page"
  grep -q "^\.TH VITRINE 1 \"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\" \"vitrine $version\"" "$tmp/page" ||
    fail "the man page's .TH has no date or not version $version"

  [ -f "$doc/copyright" ] || fail "no $doc/copyright"
  head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
  grep -qx 'License: Expat' "$doc/copyright" || fail "copyright names no MIT (Expat) licence"
  grep -qF 'Permission is hereby granted, free of charge' "$doc/copyright" || fail "copyright lacks the licence text"

  [ -f "$doc/changelog.gz" ] || fail "no $doc/changelog.gz"
  gzip -t "$doc/changelog.gz" || fail "changelog.gz is not gzip"
  gzip -dc "$doc/changelog.gz" | cmp -s - "$src/CHANGELOG" || fail "changelog.gz is not CHANGELOG"
  if command -v dpkg-parsechangelog >/dev/null; then
    gzip -dc "$doc/changelog.gz" >"$tmp/changelog"
    [ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "$version" ] ||
      fail "dpkg-parsechangelog does not read version $version from the changelog"
  fi

  local completion=$usr/share/bash-completion/completions/vitrine
  [ -f "$completion" ] || fail "no bash completion at $completion"
  bash -n "$completion" || fail "the bash completion has syntax errors"
  bash -c 'source "$1" && complete -p vitrine' _ "$completion" >/dev/null ||
    fail "the bash completion registers nothing for vitrine"
}

installed_files() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./|/|' | sort); }

# make install into a staging root, then make uninstall from it.
install_and_uninstall() {
  local root=$1 prefix=$2 before
  before=$(installed_files "$root")
  make --no-print-directory -C "$src" install BUILD="$build" JOBS=1 DESTDIR="$root" PREFIX="$prefix" >"$tmp/install.log" 2>&1 ||
    fail "make install failed: $(tail -n 5 "$tmp/install.log")"
  local usr=$root$prefix
  [ -x "$usr/bin/vitrine" ] || fail "no program at $prefix/bin/vitrine"
  check_stripped "$usr/bin/vitrine"
  [ -x "$usr/libexec/vitrine/vitrine-documents" ] || fail "no documents program at $prefix/libexec/vitrine/vitrine-documents"
  check_stripped "$usr/libexec/vitrine/vitrine-documents"
  [ "$("$usr/bin/vitrine" --version)" = "vitrine $version" ] || fail "the installed program is not version $version"
  check_documents "$usr"
  local unexpected
  unexpected=$(comm -13 <(echo "$before") <(installed_files "$root") | grep -v -x -F \
    -e "$prefix/bin/vitrine" -e "$prefix/libexec/vitrine/vitrine-documents" -e "$prefix/share/man/man1/vitrine.1.gz" \
    -e "$prefix/share/doc/vitrine/copyright" -e "$prefix/share/doc/vitrine/changelog.gz" \
    -e "$prefix/share/doc/vitrine/README.md" -e "$prefix/share/bash-completion/completions/vitrine" || true)
  [ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"
  cp "$usr/bin/vitrine" "$tmp/installed_vitrine"

  make --no-print-directory -C "$src" uninstall BUILD="$build" >"$tmp/uninstall.log" 2>&1 ||
    fail "make uninstall failed: $(tail -n 5 "$tmp/uninstall.log")"
}

# A clean root: nothing at all is left.
root=$tmp/clean
mkdir "$root"
install_and_uninstall "$root" /opt/vitrine
left=$(cd "$root" && find . -mindepth 1)
[ -z "$left" ] || fail "uninstall left: $left"

# A root that holds other files: they and their folders stay, the rest goes.
root=$tmp/shared
mkdir -p "$root/usr/bin" "$root/usr/share/doc/other" "$root/keep"
echo other >"$root/usr/bin/other"
echo other >"$root/usr/share/doc/other/README"
echo kept >"$root/keep/file"
install_and_uninstall "$root" /usr
left=$(cd "$root" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./keep ./keep/file ./usr ./usr/bin ./usr/bin/other ./usr/share ./usr/share/doc ./usr/share/doc/other ./usr/share/doc/other/README " ] ||
  fail "uninstall from a shared root left: $left"

# Uninstalling again, with nothing installed, is refused.
if make --no-print-directory -C "$src" uninstall BUILD="$build" >/dev/null 2>&1; then
  fail "a second uninstall passed for success"
fi

# The installed program runs its commands on the data folder of VITRINE_HOME.
bin=$tmp/installed_vitrine
data=$tmp/data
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

# Alone, without its documents program, the program says which file it looked for.
status=0
VITRINE_HOME="$data" "$bin" report A:T -o "$tmp/alone.pdf" >/dev/null 2>"$tmp/err" || status=$?
sentence="vitrine: the documents program, which writes the PDF reports and the spreadsheets, is missing: neither $(dirname "$tmp")/libexec/vitrine/vitrine-documents nor $tmp/vitrine-documents exists."
[ "$status" = 2 ] && [ "$(cat "$tmp/err")" = "$sentence" ] && [ ! -e "$tmp/alone.pdf" ] ||
  fail "report without the documents program gave status $status and: $(cat "$tmp/err")"

# The Debian package.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || fail "cpack failed: $(tail -n 5 "$tmp/cpack.log")"
deb=$(find "$tmp/pkg" -maxdepth 1 -name 'vitrine_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
[ "$(dpkg-deb -f "$deb" Package)" = vitrine ] || fail "package name"
# The package's staging install is not one that an uninstall would take away.
[ ! -e "$build/install_files.txt" ] || fail "cpack left an uninstall record: $(cat "$build/install_files.txt")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qE '^[^<]+ <[^@>]+@example\.org>$' <<<"$maintainer" || fail "maintainer: $maintainer"

# The screen program starts without the documents' libraries; the documents program
# links them.
dpkg-deb -x "$deb" "$tmp/unpacked"
screens=$tmp/unpacked/usr/bin/vitrine
documents=$tmp/unpacked/usr/libexec/vitrine/vitrine-documents
[ -x "$documents" ] || fail "the package has no /usr/libexec/vitrine/vitrine-documents"
needed_by() { readelf -d -W "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
if grep -E '^lib(cairo|pango|gobject|glib|xlsxwriter)' <(needed_by "$screens"); then
  fail "the screen program links the documents' libraries: $(needed_by "$screens" | tr '\n' ' ')"
fi
for library in libcairo.so.2 libpangocairo-1.0.so.0 libpango-1.0.so.0 libxlsxwriter.so.4; do
  needed_by "$documents" | grep -qxF "$library" || fail "the documents program does not link $library"
done

# Every library that the programs need comes with a dependency on its package: the
# Depends hold what dpkg-shlibdeps finds for both programs, and the font of the PDF.
depends=$(dpkg-deb -f "$deb" Depends)
# Whether the Depends name the package given, with or without a version.
depends_on() { [[ ", $depends," == *", $1 "* || ", $depends," == *", $1,"* ]]; }
depends_on fonts-dejavu-core || fail "Depends ($depends) lacks fonts-dejavu-core for the PDF reports"
mkdir -p "$tmp/shlibdeps/debian"
printf 'Source: vitrine\n\nPackage: vitrine\nArchitecture: any\n' >"$tmp/shlibdeps/debian/control"
found=$(cd "$tmp/shlibdeps" && dpkg-shlibdeps -O "$screens" "$documents" 2>"$tmp/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') ||
  fail "dpkg-shlibdeps failed: $(cat "$tmp/shlibdeps.log")"
[ -n "$found" ] || fail "dpkg-shlibdeps found no dependency"
IFS=',' read -ra wanted <<<"$found"
for item in "${wanted[@]}"; do
  item=$(sed 's/^ *//; s/ *$//' <<<"$item")
  [[ ", $depends," == *", $item,"* ]] || fail "Depends ($depends) lacks $item, which dpkg-shlibdeps finds"
done
for library in $(needed_by "$screens") $(needed_by "$documents"); do
  # awk reads to the end: leaving early would end ldconfig with SIGPIPE under pipefail.
  path=$(ldconfig -p | awk -v l="$library" '$1 == l && !found { print $NF; found = 1 }')
  [ -n "$path" ] || fail "$library is not known to ldconfig"
  # dpkg may know the library by its path before or after the /usr merge.
  owner=""
  for known in "$path" "$(readlink -f "$path")"; do
    [ -n "$owner" ] || owner=$(dpkg -S "$known" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
  done
  [ -n "$owner" ] || fail "no package owns $library"
  depends_on "$owner" || fail "Depends ($depends) lacks $owner for $library"
done

# The package's program, unpacked into a root of its own, hands a report and a
# spreadsheet to its documents program.
# shellcheck source=../e2e/db_fixture.sh
source "$src/tests/e2e/db_fixture.sh"
VITRINE_HOME=$tmp/package-data make_database A COINS 3
status=0
VITRINE_HOME=$tmp/package-data "$screens" report A:COINS -o "$tmp/report.pdf" 2>"$tmp/err" || status=$?
[ "$status" = 0 ] && [ "$(head -c 5 "$tmp/report.pdf")" = "%PDF-" ] ||
  fail "the packaged report gave status $status and: $(cat "$tmp/err")"
status=0
VITRINE_HOME=$tmp/package-data "$screens" export A:COINS --format xlsx -o "$tmp/export.xlsx" 2>"$tmp/err" || status=$?
[ "$status" = 0 ] && [ "$(head -c 2 "$tmp/export.xlsx")" = "PK" ] ||
  fail "the packaged xlsx export gave status $status and: $(cat "$tmp/err")"
if command -v pdftotext >/dev/null; then
  pdftotext "$tmp/report.pdf" - | grep -q 'P003' || fail "the packaged report lacks the pieces"
fi

# apt can install it here: every dependency names a package and version it can meet.
if command -v apt-get >/dev/null; then
  apt-get install -s -q "$deb" >"$tmp/apt.log" 2>&1 || fail "apt-get cannot install the package: $(tail -n 5 "$tmp/apt.log")"
  grep -q '^Inst vitrine ' "$tmp/apt.log" || fail "apt-get would not install vitrine: $(tail -n 5 "$tmp/apt.log")"
fi

check_stripped "$tmp/unpacked/usr/bin/vitrine"
check_stripped "$documents"
check_documents "$tmp/unpacked/usr"
cmp -s "$tmp/unpacked/usr/bin/vitrine" "$bin" || fail "the package's program is not the one make install installs"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || fail "lintian: $(grep -v '^running with root' "$tmp/lintian.log")"
  if grep -q '^E: ' "$tmp/lintian.log"; then fail "lintian: $(grep '^E: ' "$tmp/lintian.log")"; fi
fi
echo "package_test: ok"
