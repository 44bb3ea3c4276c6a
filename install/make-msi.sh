#!/usr/bin/env bash
# Builds the plug-in's Windows Installer package from install/npMorvane.wxs
# with wixl.
#   make-msi.sh [--stand-in] [--version VERSION] [--bridge BRIDGE.exe] PRODUCT_ENV OUT.msi PLUGIN.dll [COMPONENT.dll]
# PRODUCT_ENV is the build's install/product.env. --version overrides its
# version, for the installer tests' upgrade package only. COMPONENT.dll goes
# into the package as kelvoraDll.dll beside the plug-in. --stand-in says in
# the product's name, which Windows shows among the installed programs, that
# COMPONENT.dll is the project's stand-in, for testing. BRIDGE.exe goes in
# as npmorvane-bridge.exe, started for each user at logon.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage() {
  echo "usage: make-msi.sh [--stand-in] [--version VERSION] [--bridge BRIDGE.exe] PRODUCT_ENV OUT.msi PLUGIN.dll [COMPONENT.dll]" >&2
  exit 2
}
version=
bridge=
product=npMorvane
while [ $# -gt 0 ]; do
  case $1 in
    --stand-in) product="npMorvane (stand-in component, for testing)"; shift ;;
    --version) [ $# -ge 2 ] || usage; version=$2; shift 2 ;;
    --bridge) [ $# -ge 2 ] || usage; bridge=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] && [ $# -le 4 ] || usage
. "$1"
out=$(realpath -m "$2")
version=${version:-$PRODUCT_VERSION}

# wixl takes the files' sources relative to the folder it runs in.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$3" "$stage/npMorvane.dll"
defines=(-D "ProductName=$product" -D "Version=$version" -D "Manufacturer=$PRODUCT_MANUFACTURER"
         -D "Description=$PRODUCT_DESCRIPTION" -D "MimeType=$PRODUCT_MIME_TYPE"
         -D "PluginKey=Software\MozillaPlugins\@kelvora/npMorvane,version=$version")
if [ $# -eq 4 ]; then
  cp "$4" "$stage/kelvoraDll.dll"
  defines+=(-D WithComponentLibrary=yes)
fi
if [ -n "$bridge" ]; then
  cp "$bridge" "$stage/npmorvane-bridge.exe"
  defines+=(-D WithBridge=yes)
fi
(cd "$stage" && wixl --arch x86 "${defines[@]}" -o "$out" "$here/npMorvane.wxs")
