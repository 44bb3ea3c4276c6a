#!/usr/bin/env bash
# Signing as script/package signs: with a throw-away code-signing
# certificate, the DLL and an MSI made from it are signed and pass
# osslsigncode verify; a copy changed after signing fails it. Signing that
# cannot be done leaves the file as it was and ends with a line saying why.
#   signing.sh PRODUCT_ENV DLL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
install=$here/../../install
product=$(realpath "$1")
dll=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=npMorvane test signer" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout key.pem -out cert.pem 2>/dev/null
cp "$dll" npMorvane.dll
"$install/make-msi.sh" "$product" npMorvane.msi npMorvane.dll
"$install/sign.sh" --cert cert.pem --key key.pem npMorvane.dll npMorvane.msi

verify() {
  osslsigncode verify -in "$1" -CAfile cert.pem >"$1.verify" 2>&1
}
failures=0
for file in npMorvane.dll npMorvane.msi; do
  if verify "$file"; then
    echo "$file: signature verified"
  else
    cat "$file.verify"
    echo "FAIL: $file does not verify after signing"
    failures=$((failures + 1))
  fi
done

# Changed after signing: one byte of the DLL's code, and a value in the
# MSI's Property table.
cp npMorvane.dll changed.dll
printf 'X' | dd of=changed.dll bs=1 seek=$((0x600)) conv=notrunc 2>/dev/null
cp npMorvane.msi changed.msi
msibuild changed.msi -q "UPDATE Property SET Value='Someone else' WHERE Property='Manufacturer'"
for file in changed.dll changed.msi; do
  if verify "$file"; then
    echo "FAIL: $file verifies although it was changed after signing"
    failures=$((failures + 1))
  elif grep -q MISMATCH "$file.verify"; then
    echo "$file: changed after signing, refused: $(grep MISMATCH "$file.verify" | tr -s ' ')"
  else
    cat "$file.verify"
    echo "FAIL: $file is refused, but not for a digest that differs"
    failures=$((failures + 1))
  fi
done
# Signing that cannot be done: the file stays as it was, the status is 1 and
# the last line says why.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=someone else" -keyout other.pem -out other-cert.pem 2>/dev/null
printf 'the pass phrase\n' >pass
printf 'not the pass phrase\n' >wrong-pass
openssl pkey -in key.pem -aes256 -passout file:pass -out locked.pem
openssl pkcs12 -export -in cert.pem -inkey key.pem -passout file:pass -out signer.pfx
cp "$dll" unsigned.dll
# the last line | the options
cannot=(
  "signing unsigned.dll failed: the key does not belong to the certificate|--cert cert.pem --key other.pem"
  "signing unsigned.dll failed: locked.pem is protected by a pass phrase, and none was given|--cert cert.pem --key locked.pem"
  "signing unsigned.dll failed: the pass phrase in wrong-pass does not open locked.pem|--cert cert.pem --key locked.pem --pass-file wrong-pass"
  "signing unsigned.dll failed: the pass phrase in wrong-pass does not open signer.pfx|--pkcs12 signer.pfx --pass-file wrong-pass"
  "signing unsigned.dll failed: no timestamp from http://127.0.0.1:9/: the server could not be reached or did not give one|--cert cert.pem --key key.pem --timestamp http://127.0.0.1:9/"
)
for case in "${cannot[@]}"; do
  IFS='|' read -r expected options <<<"$case"
  read -r -a words <<<"$options"
  status=0
  "$install/sign.sh" "${words[@]}" unsigned.dll </dev/null >sign.out 2>&1 || status=$?
  last=$(tail -n 1 sign.out)
  if [ "$status" -ne 1 ] || [ "$last" != "$expected" ]; then
    cat sign.out
    echo "FAIL: sign.sh $options: status $status and '$last', expected 1 and '$expected'"
    failures=$((failures + 1))
  elif ! cmp -s "$dll" unsigned.dll || [ -e unsigned.dll.signed ]; then
    echo "FAIL: sign.sh $options changed unsigned.dll or left its output"
    failures=$((failures + 1))
  else
    echo "cannot sign with $options: $last"
  fi
done
# The pass phrase opens the key and the .pfx file.
cp "$dll" locked.dll
cp "$dll" pfx.dll
"$install/sign.sh" --cert cert.pem --key locked.pem --pass-file pass locked.dll </dev/null >/dev/null
"$install/sign.sh" --pkcs12 signer.pfx --pass-file pass pfx.dll </dev/null >/dev/null
for file in locked.dll pfx.dll; do
  if verify "$file"; then
    echo "$file: signed with the pass phrase, verified"
  else
    cat "$file.verify"
    echo "FAIL: $file does not verify after signing"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
