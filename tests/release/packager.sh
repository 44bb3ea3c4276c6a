#!/usr/bin/env bash
# script/package on this build, in a copy of the project whose script/test
# stands in for the build and the tests: refusals name what is wrong before
# anything is built; failed steps end with a line saying which step failed
# and why, with status 1, and leave dist/ byte for byte as it was; a stand-in
# package says that it is one in its files, its MSI's product name, its
# README.txt and the last line; signing works from a .pfx file and from a key
# with a pass phrase, which shows nowhere; the bridge, signed, is in dist/
# with its debug information, in the zip and in SHA256SUMS.
#   packager.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(realpath "$1")
build=$(realpath "$2")
. "$build/install/product.env"
version=$PRODUCT_VERSION

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/project
mkdir -p "$root/script" "$root/build"
cp -r "$source/install" "$root/"
cp "$source/script/package" "$root/script/"
ln -s "$build" "$root/build/win32"
# The build and the tests: script/test says that it ran, and fails when
# $work/tests-fail exists.
cat >"$root/script/test" <<EOF
#!/usr/bin/env bash
touch "$work/tests-ran"
[ ! -e "$work/tests-fail" ]
EOF
chmod +x "$root/script/test"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

keys=$work/keys
mkdir "$keys"
pass_phrase="a pass phrase of $$ for the packager"
printf '%s\n' "$pass_phrase" >"$keys/pass"
printf 'not the pass phrase\n' >"$keys/wrong-pass"
printf 'first\nsecond\n' >"$keys/two-lines"
certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$keys/$1.key" -out "$keys/$1.pem" 2>/dev/null
}
certificate signer
certificate other
openssl pkey -in "$keys/signer.key" -aes256 -passout "file:$keys/pass" -out "$keys/locked.key"
openssl pkcs12 -export -in "$keys/signer.pem" -inkey "$keys/signer.key" -passout "file:$keys/pass" -out "$keys/signer.pfx"
mkdir "$work/vendor"
cp "$build/bin/kelvoraDll.dll" "$work/vendor/kelvoraDll.dll"
# No server listens on this port of the loopback address.
unreachable=http://127.0.0.1:9/

# Runs script/package; its status, standard output and error and last line
# (of both, as a terminal shows them) go to $status, $work/out, $work/err and
# $last.
package() {
  rm -f "$work/tests-ran"
  status=0
  "$root/script/package" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
  last=$( (cat "$work/out" "$work/err") | tail -n 1)
  if grep -qF "$pass_phrase" "$work/out" "$work/err"; then
    fail "script/package $*: the pass phrase shows in the output"
  fi
}
# Names and SHA-256 sums of everything in dist/, and the folder's own mode.
dist_state() {
  (cd "$root" && stat -c '%A %n' dist && find dist -mindepth 1 -printf '%M %p\n' | sort && find dist -type f -print0 | sort -z | xargs -0 sha256sum)
}
no_leftovers() {
  local left
  left=$(find "$root/build" -mindepth 1 -maxdepth 1 ! -name win32)
  [ -z "$left" ] || fail "$1: left behind: $left"
}

echo "== refused before the build"
mkdir "$work/folder"
# status | the last line, a regular expression | the arguments
refusals=(
  "2|^script/package: unknown option --sing-cert |--sing-cert $keys/signer.pem"
  "2|^script/package: --component $work/folder is a folder; it takes the component library's file|--component $work/folder"
  "2|^script/package: --component $work/vendor is a folder; it takes the component library's file: --component $work/vendor/kelvoraDll.dll$|--component $work/vendor"
  "2|^script/package: --component $work/missing.dll does not exist$|--component $work/missing.dll"
  "2|^script/package: --component and --stand-in exclude each other$|--stand-in --component $work/vendor/kelvoraDll.dll"
  "2|^script/package: --sign-key needs a value|--sign-cert $keys/signer.pem --sign-key"
  "2|^script/package: signing needs both --sign-cert and --sign-key|--sign-cert $keys/signer.pem"
  "2|^script/package: --sign-key $keys/other.key does not belong to the certificate $keys/signer.pem$|--sign-cert $keys/signer.pem --sign-key $keys/other.key"
  "2|^script/package: --sign-cert $keys/signer.key is no certificate|--sign-cert $keys/signer.key --sign-key $keys/signer.key"
  "2|^script/package: --sign-key $keys/locked.key cannot be read: it is protected by a pass phrase \(give it with --sign-pass-file FILE\)|--sign-cert $keys/signer.pem --sign-key $keys/locked.key"
  "2|^script/package: --sign-key $keys/locked.key cannot be read: the pass phrase in $keys/wrong-pass does not open it|--sign-cert $keys/signer.pem --sign-key $keys/locked.key --sign-pass-file $keys/wrong-pass"
  "2|^script/package: --sign-pkcs12 $keys/signer.pfx cannot be read: the pass phrase in $keys/wrong-pass does not open it|--sign-pkcs12 $keys/signer.pfx --sign-pass-file $keys/wrong-pass"
  "2|^script/package: --sign-pkcs12 $keys/signer.pfx cannot be read: it is protected by a pass phrase|--sign-pkcs12 $keys/signer.pfx"
  "2|^script/package: --sign-pkcs12 holds the certificate and the key|--sign-pkcs12 $keys/signer.pfx --sign-cert $keys/signer.pem --sign-key $keys/signer.key"
  "2|^script/package: --sign-pass-file $keys/two-lines must hold the pass phrase alone, on one line$|--sign-pkcs12 $keys/signer.pfx --sign-pass-file $keys/two-lines"
  "2|^script/package: --sign-pass-file needs --sign-key or --sign-pkcs12$|--sign-pass-file $keys/pass"
  "2|^script/package: --timestamp takes the http:// or https:// URL of an RFC 3161 timestamp server, not 'ftp://time.example'$|--sign-pkcs12 $keys/signer.pfx --sign-pass-file $keys/pass --timestamp ftp://time.example"
  "2|^script/package: --timestamp needs --sign-cert and --sign-key, or --sign-pkcs12$|--timestamp $unreachable"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r expected_status expected arguments <<<"$refusal"
  read -r -a words <<<"$arguments"
  package "${words[@]}"
  if [ "$status" -ne "$expected_status" ] || ! grep -qE -- "$expected" <<<"$last"; then
    cat "$work/out" "$work/err"
    fail "script/package $arguments: status $status and last line '$last', expected $expected_status and /$expected/"
  elif [ -e "$work/tests-ran" ]; then
    fail "script/package $arguments: refused only after the build and the tests"
  else
    echo "refused: $arguments: $last"
  fi
  [ ! -e "$root/dist" ] || fail "script/package $arguments: made dist/"
done

echo "== --help"
package --help
if [ "$status" -ne 0 ] || ! head -n 1 "$work/out" | grep -q '^usage: script/package ' || [ -s "$work/err" ] ||
   [ -e "$work/tests-ran" ]; then
  cat "$work/out" "$work/err"
  fail "script/package --help: status $status"
fi
for option in --component --stand-in --sign-cert --sign-key --sign-pkcs12 --sign-pass-file --timestamp; do
  grep -q -- "^  $option " "$work/out" || fail "script/package --help does not tell $option"
done
grep -q "RFC 3161" "$work/out" || fail "script/package --help does not say which timestamps --timestamp asks for"
grep -q "^Exit status: 0" "$work/out" || fail "script/package --help does not tell the exit statuses"

echo "== a stand-in package, signed with a .pfx file and its pass phrase"
package --stand-in --sign-pkcs12 "$keys/signer.pfx" --sign-pass-file "$keys/pass"
name=npMorvane-$version-stand-in
if [ "$status" -ne 0 ]; then
  cat "$work/out" "$work/err"
  fail "the stand-in package: status $status"
else
  grep -q "^script/package: wrote $name to $root/dist: its kelvoraDll.dll is the project's STAND-IN, for testing only; this is no release$" <<<"$last" ||
    fail "the stand-in package's last line: $last"
  listing=$(cd "$root/dist" && ls | tr '\n' ' ')
  [ "$listing" = "SHA256SUMS $name.msi $name.zip npMorvane.dll npMorvane.dll.debug npmorvane-bridge.exe npmorvane-bridge.exe.debug " ] ||
    fail "the stand-in package's files: $listing"
  (cd "$root/dist" && sha256sum --quiet -c SHA256SUMS) || fail "the stand-in package's SHA256SUMS do not hold"
  summed=$(awk '{ print $2 }' "$root/dist/SHA256SUMS" | sort | tr '\n' ' ')
  [ "$summed" = "$(cd "$root/dist" && ls | grep -vx SHA256SUMS | sort | tr '\n' ' ')" ] ||
    fail "the stand-in package's SHA256SUMS sum $summed, not every other file of dist/"
  for file in npMorvane.dll npmorvane-bridge.exe "$name.msi"; do
    osslsigncode verify -in "$root/dist/$file" -CAfile "$keys/signer.pem" >"$work/verify" 2>&1 ||
      { cat "$work/verify"; fail "$file of the stand-in package does not verify"; }
  done
  product=$(msiinfo export "$root/dist/$name.msi" Property | awk -F '\t' '$1 == "ProductName" { print $2 }' | tr -d '\r')
  [ "$product" = "npMorvane (stand-in component, for testing)" ] || fail "the stand-in MSI's product name is '$product'"
  msiinfo suminfo "$root/dist/$name.msi" | grep -q "stand-in component, for testing" ||
    fail "the stand-in MSI's summary does not say it holds the stand-in"
  zipped=$(unzip -Z1 "$root/dist/$name.zip" | sort | tr '\n' ' ')
  [ "$zipped" = "$name/ $name/README.txt $name/kelvoraDll.dll $name/npMorvane.dll $name/npmorvane-bridge.exe $name/register.cmd $name/unregister.cmd " ] ||
    fail "the stand-in zip holds $zipped"
  unzip -p "$root/dist/$name.zip" "$name/npmorvane-bridge.exe" | cmp -s - "$root/dist/npmorvane-bridge.exe" ||
    fail "the stand-in zip's npmorvane-bridge.exe is not the signed one of dist/"
  readme=$(unzip -p "$root/dist/$name.zip" "$name/README.txt" | tr -d '\r')
  head -n 1 <<<"$readme" | grep -q "STAND-IN component, for testing only" || fail "the stand-in README.txt's first line: $(head -n 1 <<<"$readme")"
  grep -q "^THIS PACKAGE IS NO RELEASE" <<<"$readme" || fail "the stand-in README.txt does not say it is no release"
  grep -qF "msiexec /i $name.msi /qn" <<<"$readme" || fail "the stand-in README.txt does not name $name.msi"
  grep -qx "    npmorvane-bridge.exe" <<<"$readme" || fail "the stand-in README.txt does not tell how to start the bridge"
  ! grep -qF "npMorvane-$version.msi" <<<"$readme" || fail "the stand-in README.txt names the release's npMorvane-$version.msi"
fi
no_leftovers "the stand-in package"

echo "== failed steps leave dist/ as it was"
dist_state >"$work/dist-before"
# A signing tool that fails on the MSI, after the DLL was signed and the
# MSI made.
mkdir "$work/tools"
cat >"$work/tools/osslsigncode" <<EOF
#!/usr/bin/env bash
for argument in "\$@"; do
  case \$argument in
    *.msi) echo "the MSI cannot be signed today" >&2; exit 1 ;;
  esac
done
exec $(command -v osslsigncode) "\$@"
EOF
chmod +x "$work/tools/osslsigncode"
# what | the last line, a regular expression | the arguments; all end with status 1
failed_steps=(
  "an unreachable timestamp server|^script/package: signing npMorvane\.dll failed: no timestamp from $unreachable: the server could not be reached or did not give one; dist/ is as it was$|--stand-in --sign-cert $keys/signer.pem --sign-key $keys/signer.key --timestamp $unreachable"
  "the build or the tests|^script/package: building and testing the release failed \(see above\); dist/ is as it was$|--stand-in"
  "signing the MSI|^script/package: signing $name\.msi failed: osslsigncode failed; dist/ is as it was$|--stand-in --sign-cert $keys/signer.pem --sign-key $keys/locked.key --sign-pass-file $keys/pass"
)
for case in "${failed_steps[@]}"; do
  IFS='|' read -r what expected arguments <<<"$case"
  read -r -a words <<<"$arguments"
  rm -f "$work/tests-fail"
  [ "$what" != "the build or the tests" ] || touch "$work/tests-fail"
  if [ "$what" = "signing the MSI" ]; then
    PATH=$work/tools:$PATH package "${words[@]}"
  else
    package "${words[@]}"
  fi
  if [ "$status" -ne 1 ] || ! grep -qE -- "$expected" <<<"$last"; then
    cat "$work/out" "$work/err"
    fail "$what: status $status and last line '$last', expected 1 and /$expected/"
  else
    echo "$what: $last"
  fi
  dist_state | diff "$work/dist-before" - || fail "$what: dist/ changed"
  no_leftovers "$what"
done
rm -f "$work/tests-fail"

echo "== a release, signed with a key with a pass phrase"
package --component "$work/vendor/kelvoraDll.dll" --sign-cert "$keys/signer.pem" --sign-key "$keys/locked.key" \
  --sign-pass-file "$keys/pass"
name=npMorvane-$version
if [ "$status" -ne 0 ]; then
  cat "$work/out" "$work/err"
  fail "the release: status $status"
else
  grep -q "^script/package: wrote the release $name to $root/dist$" <<<"$last" || fail "the release's last line: $last"
  ! grep -qi "stand-in" "$work/out" || fail "the release's output speaks of a stand-in"
  listing=$(cd "$root/dist" && ls | tr '\n' ' ')
  [ "$listing" = "SHA256SUMS $name.msi $name.zip npMorvane.dll npMorvane.dll.debug npmorvane-bridge.exe npmorvane-bridge.exe.debug " ] ||
    fail "the release's files: $listing"
  (cd "$root/dist" && sha256sum --quiet -c SHA256SUMS) || fail "the release's SHA256SUMS do not hold"
  for file in npMorvane.dll npmorvane-bridge.exe "$name.msi"; do
    osslsigncode verify -in "$root/dist/$file" -CAfile "$keys/signer.pem" >"$work/verify" 2>&1 ||
      { cat "$work/verify"; fail "$file of the release does not verify"; }
  done
  product=$(msiinfo export "$root/dist/$name.msi" Property | awk -F '\t' '$1 == "ProductName" { print $2 }' | tr -d '\r')
  [ "$product" = npMorvane ] || fail "the release MSI's product name is '$product'"
  readme=$(unzip -p "$root/dist/$name.zip" "$name/README.txt" | tr -d '\r')
  grep -qF "msiexec /i $name.msi /qn" <<<"$readme" || fail "the release's README.txt does not name $name.msi"
  grep -qx "    npmorvane-bridge.exe" <<<"$readme" || fail "the release's README.txt does not tell how to start the bridge"
  zipped=$(unzip -Z1 "$root/dist/$name.zip" | sort | tr '\n' ' ')
  [ "$zipped" = "$name/ $name/README.txt $name/kelvoraDll.dll $name/npMorvane.dll $name/npmorvane-bridge.exe $name/register.cmd $name/unregister.cmd " ] ||
    fail "the release zip holds $zipped"
  ! grep -qi "stand-in" <<<"$readme" || fail "the release's README.txt speaks of a stand-in"
fi
no_leftovers "the release"

[ "$failures" -eq 0 ]
