#!/usr/bin/env bash
# Signs files in place with Authenticode, using osslsigncode: PE files (the
# plug-in DLL) and Windows Installer packages alike.
#   sign.sh (--cert CERT --key KEY | --pkcs12 FILE.pfx) [--pass-file FILE]
#           [--timestamp URL] FILE...
# The certificate and key are PEM or DER files; a .pfx/.p12 file holds both.
# The pass phrase of the key or of the .pfx is the first line of --pass-file:
# it is read from there by the signing tool itself, so it never shows in a
# process list, and nothing here asks for it on a terminal. --timestamp asks
# an RFC 3161 server; without it the signature holds only while the
# certificate is valid.
# Prints "signed NAME" for each file. A file that cannot be signed is left as
# it was; the last line on the standard error is then "signing NAME failed:
# WHY", and the status is 1. 2 is a usage error.
set -euo pipefail
usage() {
  echo "usage: sign.sh (--cert CERT --key KEY | --pkcs12 FILE.pfx) [--pass-file FILE] [--timestamp URL] FILE..." >&2
  exit 2
}
cert=
key=
pkcs12=
pass_file=
timestamp=
while [ $# -gt 0 ]; do
  case $1 in
    --cert | --key | --pkcs12 | --pass-file | --timestamp)
      [ $# -ge 2 ] || usage
      case $1 in
        --cert) cert=$2 ;;
        --key) key=$2 ;;
        --pkcs12) pkcs12=$2 ;;
        --pass-file) pass_file=$2 ;;
        --timestamp) timestamp=$2 ;;
      esac
      shift 2
      ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || usage
if [ -n "$pkcs12" ]; then
  [ -z "$cert$key" ] || usage
  options=(-pkcs12 "$pkcs12")
else
  [ -n "$cert" ] && [ -n "$key" ] || usage
  options=(-certs "$cert" -key "$key")
fi
[ -z "$pass_file" ] || options+=(-readpass "$pass_file")
options+=(-n npMorvane -h sha256)
[ -z "$timestamp" ] || options+=(-ts "$timestamp")

# Why osslsigncode failed, from what it printed.
reason() {
  local log=$1
  if grep -q "consistency of a private key" "$log"; then
    echo "the key does not belong to the certificate"
  elif grep -q "Wrong password?\|Failed to read password" "$log"; then
    if [ -n "$pass_file" ]; then
      echo "the pass phrase in $pass_file does not open ${pkcs12:-$key}"
    else
      echo "${pkcs12:-$key} is protected by a pass phrase, and none was given"
    fi
  elif grep -q "timestamping failed\|HTTP failure" "$log"; then
    echo "no timestamp from $timestamp: the server could not be reached or did not give one"
  else
    echo "osslsigncode failed"
  fi
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for file in "$@"; do
  # In a session of its own the tool has no terminal to ask a pass phrase on.
  if ! setsid -w osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" </dev/null >"$log" 2>&1; then
    rm -f "$file.signed"
    # Its own lines, without OpenSSL's error stack and the prompts it prints
    # even when the pass phrase comes from a file.
    grep -v '^[0-9A-F]*:error:\|^Enter PEM pass phrase:\|^Use the "-t" option\|^Failed$\|^$' "$log" | sed 's/^/  /' >&2 || true
    echo "signing $(basename "$file") failed: $(reason "$log")" >&2
    exit 1
  fi
  mv "$file.signed" "$file"
  echo "signed $(basename "$file")"
done
