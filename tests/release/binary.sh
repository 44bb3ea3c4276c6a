#!/usr/bin/env bash
# What ships: the stripped npMorvane.dll with its debug information beside
# it, small, claiming Windows XP in its PE header, and importing nothing that
# the allowlist does not name (so nothing that Windows XP SP2 lacks).
#   binary.sh OBJDUMP DLL ALLOWLIST
set -euo pipefail
objdump=$1
dll=$2
allowlist=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

headers=$("$objdump" -p -h "$dll")

size=$(stat -c %s "$dll")
[ "$size" -le 49152 ] || fail "$dll is $size bytes, more than 48 KB"
echo "size: $size bytes"

grep -q '\.debug_' <<<"$headers" && fail "$dll still carries debug sections"
debug="$dll.debug"
[ -s "$debug" ] || fail "$debug is missing"
grep -q '\.debug_info' < <("$objdump" -h "$debug") || fail "$debug holds no debug information"
# The section holds the file name up to a zero byte, then a checksum.
link=$("$objdump" -s -j .gnu_debuglink "$dll" 2>/dev/null | awk '
  /^ [0-9a-f]+ / { for (i = 2; i <= 5; i++) hex = hex $i }
  END {
    for (i = 1; i < length(hex); i += 2) {
      byte = substr(hex, i, 2)
      if (byte == "00") break
      printf "%c", index("0123456789abcdef", substr(byte, 1, 1)) * 16 + index("0123456789abcdef", substr(byte, 2, 1)) - 17
    }
  }')
[ "$link" = "npMorvane.dll.debug" ] || fail "$dll does not name npMorvane.dll.debug in .gnu_debuglink"

for field in OSystemVersion SubsystemVersion; do
  version=$(awk -v f="$field" '$1 == "Major" f { major = $2 } $1 == "Minor" f { minor = $2 } END { print major "." minor }' <<<"$headers")
  [ "$version" = "5.1" ] || fail "the PE header's $field is $version; Windows XP is 5.1"
done

# The import table: "DLL Name: X" starts each DLL's list of named imports.
imports=$(awk '
  /^The Import Tables/ { inside = 1; next }
  /^The Export Tables|^There is an export table/ { inside = 0 }
  !inside { next }
  /DLL Name:/ { dll = $3; next }
  dll != "" && /^\t[0-9a-f]+\t/ {
    if (NF >= 3) print $3, dll; else print "(by ordinal " $2 ")", dll
  }
' <<<"$headers")
[ -n "$imports" ] || fail "no imports read from $dll"
allowed=$(grep -v '^#' "$allowlist" | awk 'NF { print $1, toupper($2) }')
while read -r function library; do
  grep -qxF "$function $(tr '[:lower:]' '[:upper:]' <<<"$library")" <<<"$allowed" ||
    fail "$function from $library is not in $(basename "$allowlist")"
done <<<"$imports"
echo "imports: $(wc -l <<<"$imports") functions from $(awk '{ print $2 }' <<<"$imports" | sort -u | tr '\n' ' ')"

[ "$failures" -eq 0 ]
