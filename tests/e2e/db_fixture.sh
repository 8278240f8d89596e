# Database files for the terminal scenarios, byte by byte. Source it after lib.sh.

# Text cut or blank-filled to a width.
field() { printf '%-*.*s' "$2" "$2" "$1"; }

# One 128-byte piece record: the eight fields, the count text and 7 zero bytes.
piece_record() {
  field "$1" 26; field "$2" 30; field "$3" 20; field "$4" 8; field "$5" 8
  field "$6" 10; field "$7" 10; field "$8" 5; field "$9" 4
  printf '\0\0\0\0\0\0\0'
}

# One 30-byte index record: the name in 26 bytes, the record number text in 4.
index_record() { field "$1" 26; field "$2" 4; }

# N zero bytes.
zero_bytes() { head -c "$1" /dev/zero; }

# make_database DRIVE NAME COUNT: pieces P1..PCOUNT with an index in name order and a
# code file, as the program leaves them.
make_database() {
  local drive=$1 name=$2 count=$3 i
  mkdir -p "$VITRINE_HOME/$drive"
  {
    for ((i = 1; i <= count; i++)); do
      piece_record "P$(printf '%03d' "$i")" "DESCRIPTION $i" MAKER CODE 1:43 "$((i * 10))" "$i" 01/87 \
        "$( ((i == 1)) && printf ' %d' "$count" || printf ' %d' "$((i - 1))")"
    done
  } >"$VITRINE_HOME/$drive/$name.DAT"
  {
    field CODE 8
    for ((i = 2; i <= 40; i++)); do field "" 8; done
  } >"$VITRINE_HOME/$drive/$name.INF"
  {
    index_record "" ""
    for ((i = 1; i <= count; i++)); do index_record "P$(printf '%03d' "$i")" " $i"; done
    index_record ZZZZZZ "****"
  } >"$VITRINE_HOME/$drive/$name.KEY"
}

# The piece count that record 1 holds (bytes 117 to 120), as a number.
stored_count() {
  local text
  text=$(dd if="$1" bs=1 skip=117 count=4 2>/dev/null | tr -d ' \0')
  echo "${text:-0}"
}

# Checks that a piece file is whole: 128 bytes for each counted piece (at least one
# record), and at most one more when `allow_extra` is given.
check_piece_file() {
  local file=$1 allow_extra=${2:-} count size want
  count=$(stored_count "$file")
  size=$(stat -c %s "$file")
  want=$((128 * (count > 1 ? count : 1)))
  if [[ $size -ne $want ]] && ! [[ -n $allow_extra && $size -eq $((want + 128)) && $count -ge 1 ]]; then
    fail "$file: $size bytes for a count of $count"
  fi
  ((count <= 999)) || fail "$file: a count of $count"
}
