#!/usr/bin/env bash
# What ships: the stripped npMorvane.dll with its debug information beside
# it, small, claiming Windows XP in its PE header, importing nothing that the
# allowlist does not name (so nothing that Windows XP SP2 lacks), and every
# function it hands out returning as its calling convention says; and the
# bridge, stripped as the plug-in is, with its own debug information beside
# it.
#   binary.sh OBJDUMP NM DLL ALLOWLIST BRIDGE
set -euo pipefail
objdump=$1
nm=$2
dll=$3
allowlist=$4
bridge=$5
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A program stripped of its debug information and symbols, which lie in
# FILE.debug beside it, named in its .gnu_debuglink section.
split_debug() {
  local file=$1 name
  name=$(basename "$file")
  grep -q '\.debug_' < <("$objdump" -h "$file") && fail "$file still carries debug sections"
  [ -z "$("$nm" "$file" 2>/dev/null)" ] || fail "$file still carries its symbols"
  [ -s "$file.debug" ] || fail "$file.debug is missing"
  grep -q '\.debug_info' < <("$objdump" -h "$file.debug") || fail "$file.debug holds no debug information"
  # The section holds the file name up to a zero byte, then a checksum.
  local link
  link=$("$objdump" -s -j .gnu_debuglink "$file" 2>/dev/null | awk '
    /^ [0-9a-f]+ / { for (i = 2; i <= 5; i++) hex = hex $i }
    END {
      for (i = 1; i < length(hex); i += 2) {
        byte = substr(hex, i, 2)
        if (byte == "00") break
        printf "%c", index("0123456789abcdef", substr(byte, 1, 1)) * 16 + index("0123456789abcdef", substr(byte, 2, 1)) - 17
      }
    }')
  [ "$link" = "$name.debug" ] || fail "$file does not name $name.debug in .gnu_debuglink"
  echo "$name: $(stat -c %s "$file") bytes, its debug information in $name.debug ($(stat -c %s "$file.debug") bytes)"
}

headers=$("$objdump" -p -h "$dll")

size=$(stat -c %s "$dll")
[ "$size" -le 36864 ] || fail "$dll is $size bytes, more than 36 KB"
echo "size: $size bytes"

split_debug "$dll"
split_debug "$bridge"
debug="$dll.debug"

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

# The runtime's fixer of references to other modules' data is left out of
# the DLL (src/entry/DllMain.cpp), which is sound only while the linker
# made no such reference: the list it would work through must be empty.
pseudo_relocations=$("$nm" "$debug" | awk '
  $3 == "__RUNTIME_PSEUDO_RELOC_LIST__" { start = $1 }
  $3 == "__RUNTIME_PSEUDO_RELOC_LIST_END__" { end = $1 }
  END { print (start != "" && start == end) ? "none" : "some" }')
[ "$pseudo_relocations" = none ] || fail "$dll needs the runtime's pseudo-relocations, which it leaves out"

# Address, end and name of every function symbol, section names left out.
# COFF symbols carry no size: a function ends where the next symbol begins.
text_end=$("$objdump" -h "$dll" | awk '$2 == ".text" { print $4, $3 }')
functions=$("$nm" -C -n --defined-only "$debug" | awk -v text="$text_end" '
  function hex(text,   i, value) {
    value = 0
    for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return value
  }
  BEGIN { split(text, section, " "); textEnd = hex(section[1]) + hex(section[2]) }
  $2 ~ /^[Tt]$/ {
    address = hex($1)
    for (i = pending; i < count; i++) end[i] = address
    if (address > last) pending = count
    last = address
    name = $0; sub(/^[^ ]+ [^ ]+ /, "", name)
    start[count] = $1; names[count++] = name
  }
  END {
    for (i = pending; i < count; i++) end[i] = textEnd
    for (i = 0; i < count; i++) if (names[i] !~ /^\./) printf "%s\t%d\t%s\n", start[i], end[i], names[i]
  }')

# The code stays small where the browser runs it most: the window procedure
# within 2 KB, no function over 4 KB.
while IFS=$'\t' read -r address end name; do
  length=$((end - 16#$address))
  limit=4096
  case "$name" in PluginWindowProc\(*) limit=2048 ;; esac
  [ "$length" -le "$limit" ] || fail "$name is $length bytes, more than $limit"
done <<<"$functions"
echo "the five largest functions:"
# awk reads all of sort's output: a head that ended early would make sort
# die of SIGPIPE, which pipefail takes for the test's failure.
while IFS=$'\t' read -r address end name; do echo "$((end - 16#$address))	$name"; done <<<"$functions" |
  sort -rn | awk -F'\t' 'NR <= 5 { printf "  %6d bytes  %s\n", $1, $2 }'

# The functions the DLL hands to the browser and the window system, with the
# bytes of arguments each must take off the stack when it returns: none for
# cdecl (the NPP functions and the class callbacks), all of them for stdcall
# (the exports and the window procedure). Each must be a function of its own,
# not folded into one of another convention, and each of its returns must be
# `ret` or `ret $N` as its convention says.
handed_out=$(cat <<'TABLE'
NP_GetEntryPoints@4	4
NP_Initialize@4	4
NP_Shutdown@0	0
PluginWindowProc(HWND__*, unsigned int, unsigned int, long)@16	16
(anonymous namespace)::NPP_New(char*, NPP_t*, unsigned short, short, char**, char**, NPSavedData*)	0
(anonymous namespace)::NPP_Destroy(NPP_t*, NPSavedData**)	0
(anonymous namespace)::NPP_SetWindow(NPP_t*, NPWindow*)	0
(anonymous namespace)::NPP_NewStream(NPP_t*, char*, NPStream*, unsigned char, unsigned short*)	0
(anonymous namespace)::NPP_DestroyStream(NPP_t*, NPStream*, short)	0
(anonymous namespace)::NPP_StreamAsFile(NPP_t*, NPStream*, char const*)	0
(anonymous namespace)::NPP_WriteReady(NPP_t*, NPStream*)	0
(anonymous namespace)::NPP_Write(NPP_t*, NPStream*, int, int, void*)	0
(anonymous namespace)::NPP_Print(NPP_t*, NPPrint*)	0
(anonymous namespace)::NPP_HandleEvent(NPP_t*, void*)	0
(anonymous namespace)::NPP_URLNotify(NPP_t*, char const*, short, void*)	0
(anonymous namespace)::NPP_GetValue(NPP_t*, NPPVariable, void*)	0
(anonymous namespace)::NPP_SetValue(NPP_t*, NPNVariable, void*)	0
(anonymous namespace)::Allocate(NPP_t*, NPClass*)	0
(anonymous namespace)::Deallocate(NPObject*)	0
(anonymous namespace)::Invalidate(NPObject*)	0
(anonymous namespace)::HasMethod(NPObject*, void*)	0
(anonymous namespace)::Invoke(NPObject*, void*, NPVariant const*, unsigned int, NPVariant*)	0
(anonymous namespace)::InvokeDefault(NPObject*, NPVariant const*, unsigned int, NPVariant*)	0
(anonymous namespace)::HasProperty(NPObject*, void*)	0
(anonymous namespace)::GetProperty(NPObject*, void*, NPVariant*)	0
(anonymous namespace)::SetProperty(NPObject*, void*, NPVariant const*)	0
(anonymous namespace)::RemoveProperty(NPObject*, void*)	0
(anonymous namespace)::Enumerate(NPObject*, void***, unsigned int*)	0
(anonymous namespace)::Construct(NPObject*, NPVariant const*, unsigned int, NPVariant*)	0
TABLE
)
while IFS=$'\t' read -r name pops; do
  entry=$(awk -F'\t' -v n="$name" '$3 == n' <<<"$functions")
  if [ -z "$entry" ]; then
    fail "$name is not a function of $debug"
    continue
  fi
  IFS=$'\t' read -r address end _ <<<"$entry"
  while IFS= read -r other; do
    fail "$name shares its address with $other: folded into one function, which keeps only one calling convention"
  done < <(awk -F'\t' -v a="$address" -v n="$name" '$1 == a && $3 != n { print $3 }' <<<"$functions" | sort -u)
  expected=ret
  [ "$pops" -eq 0 ] || expected=$(printf 'ret $0x%x' "$pops")
  start=$((16#$address))
  returns=$("$objdump" -d --no-show-raw-insn --start-address=$start --stop-address="$end" "$dll" |
    awk -F'\t' '$2 ~ /^ret/ { sub(/ +$/, "", $2); gsub(/ +/, " ", $2); print $2 }' | sort -u)
  [ -n "$returns" ] || continue  # it only ever ends in a jump to another function
  while IFS= read -r instruction; do
    [ "$instruction" = "$expected" ] ||
      fail "$name returns with '$instruction'; its convention returns with '$expected'"
  done <<<"$returns"
done <<<"$handed_out"
echo "calling conventions: $(wc -l <<<"$handed_out") functions handed out checked"

[ "$failures" -eq 0 ]
