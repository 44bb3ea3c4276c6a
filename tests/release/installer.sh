#!/usr/bin/env bash
# The Windows Installer package under Wine, in a fresh prefix of its own: the
# stand-in package installs silently into Program Files and registers the
# plug-in under HKLM\Software\MozillaPlugins; the page host, with an empty
# plug-ins folder, finds it through the registry alone and runs the demo
# page; the bridge installed beside it, stripped, runs; a package of a
# higher version replaces it, and the older one is then
# refused; uninstalling leaves no file, folder or key; and the package's key
# holds what register.cmd /machine writes. The packages are stand-in
# packages, as script/package --stand-in makes them, and the installed
# program's name says so.
#   installer.sh PRODUCT_ENV BIN_FOLDER PAGE.js
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
install=$here/../../install
product=$(realpath "$1")
bin=$(realpath "$2")
page=$(realpath "$3")
. "$product"

started=$SECONDS
step() { echo "== [$((SECONDS - started))s] $*"; }
fail() {
  echo "FAIL: $*"
  exit 1
}

step "a fresh Wine prefix"
. "$here/../fresh-prefix.sh"

# The upgrade carries a higher third field: Windows Installer compares only
# the first three.
IFS=. read -r major minor build revision <<<"$PRODUCT_VERSION"
newer=$major.$minor.$((build + 1)).$revision
step "packages $PRODUCT_VERSION and $newer with the stand-in component"
mkdir "$work/newer"
cp "$bin/npMorvane.dll" "$work/newer/npMorvane.dll"
# The newer package's plug-in differs from the older one's by bytes past its
# end, which the loader ignores.
echo "package $newer" >>"$work/newer/npMorvane.dll"
"$install/make-msi.sh" --stand-in --bridge "$bin/npmorvane-bridge.exe" "$product" "$work/older.msi" "$bin/npMorvane.dll" "$bin/kelvoraDll.dll"
"$install/make-msi.sh" --stand-in --bridge "$bin/npmorvane-bridge.exe" --version "$newer" "$product" "$work/newer.msi" "$work/newer/npMorvane.dll" "$bin/kelvoraDll.dll"
product_name="npMorvane (stand-in component, for testing)"
older_msi=$(winepath -w "$work/older.msi")
newer_msi=$(winepath -w "$work/newer.msi")

plugins='HKLM\Software\MozillaPlugins'
key_of() { echo "$plugins\\@kelvora/npMorvane,version=$1"; }
folder_win='C:\Program Files\npMorvane'
folder=$(winepath -u "$folder_win")
run='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
has_key() { wine reg query "$1" </dev/null >/dev/null 2>&1; }
value_of() {
  wine_run wine reg query "$1" /v "$2" | awk -v name="$2" '$1 == name && $2 == "REG_SZ" { sub(/^ *[^ ]+ +REG_SZ +/, ""); print }'
}
# The installed products whose names begin with npMorvane, one a line:
# "name version".
installed_versions() {
  wine_run wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | awk '
    /^HKEY/ { if (name ~ /^npMorvane/) print name " " version; name = ""; version = "" }
    $1 == "DisplayName" { name = $0; sub(/^ *DisplayName +REG_SZ +/, "", name) }
    $1 == "DisplayVersion" { version = $3 }
    END { if (name ~ /^npMorvane/) print name " " version }'
}
expect_installed() {
  local version=$1 plugin=$2 versions
  versions=$(installed_versions)
  [ "$versions" = "$product_name $version" ] || fail "installed products: '${versions//$'\n'/, }', expected $product_name $version alone"
  cmp -s "$folder/npMorvane.dll" "$plugin" || fail "$folder_win\\npMorvane.dll is not the plug-in of package $version"
  cmp -s "$folder/kelvoraDll.dll" "$bin/kelvoraDll.dll" || fail "$folder_win\\kelvoraDll.dll is not the stand-in"
  cmp -s "$folder/npmorvane-bridge.exe" "$bin/npmorvane-bridge.exe" || fail "$folder_win\npmorvane-bridge.exe is not the bridge"
  [ "$(value_of "$run" npMorvaneBridge)" = "\"$folder_win\npmorvane-bridge.exe\"" ] ||
    fail "$run does not start the bridge at logon: '$(value_of "$run" npMorvaneBridge)'"
  # The bridge's settings are the administrator's: the package writes none,
  # and none of those that lower its limits.
  ! has_key 'HKLM\Software\npMorvane\Bridge' || fail "the package writes HKLM\Software\npMorvane\Bridge"
  local path
  path=$(value_of "$(key_of "$version")" Path)
  [ "$path" = "$folder_win\\npMorvane.dll" ] || fail "$(key_of "$version") has Path '$path'"
}

! has_key "$plugins" || fail "the fresh prefix already has $plugins"

step "msiexec /i older.msi /qn"
wine_run wine msiexec /i "$older_msi" /qn || fail "the silent install failed"
expect_installed "$PRODUCT_VERSION" "$bin/npMorvane.dll"
# What register.cmd /machine is compared with at the end.
wine_run wine reg query "$(key_of "$PRODUCT_VERSION")" /s >"$work/installed-key"

step "the page host finds the plug-in through the registry alone"
mkdir "$work/empty"
status=0
output=$(wine_run node "$here/../../host/page-side/main.js" "--plugin-side=$bin/npmorvane-plugin.exe" \
  "--plugins=$(winepath -w "$work/empty")" "$page") || status=$?
echo "$output" | head -3
[ "$status" -eq 0 ] || { echo "$output"; fail "the page host answered $status"; }
grep -qF "$folder_win\\npMorvane.dll" <<<"$output" || fail "the host did not take the installed plug-in"
grep -qF "found registered under HKEY_LOCAL_MACHINE\\Software\\MozillaPlugins\\@kelvora/npMorvane,version=$PRODUCT_VERSION" <<<"$output" ||
  fail "the host did not find the plug-in under HKLM"

step "the installed bridge, stripped as it ships, runs and tells its usage"
[ ! -e "$folder/npmorvane-bridge.exe.debug" ] || fail "the package installs the bridge's debug information"
status=0
usage=$(wine_run wine "$folder_win\npmorvane-bridge.exe" --help) || status=$?
[ "$status" -eq 0 ] || { echo "$usage"; fail "npmorvane-bridge.exe --help answered $status"; }
head -n 1 <<<"$usage" | grep -q "^usage: npmorvane-bridge " || { echo "$usage"; fail "npmorvane-bridge.exe --help printed no usage"; }

step "msiexec /i newer.msi /qn upgrades"
wine_run wine msiexec /i "$newer_msi" /qn || fail "the upgrade failed"
expect_installed "$newer" "$work/newer/npMorvane.dll"
! has_key "$(key_of "$PRODUCT_VERSION")" || fail "the upgrade left $(key_of "$PRODUCT_VERSION")"

step "msiexec /i older.msi /qn is refused as a downgrade"
! wine_run wine msiexec /i "$older_msi" /qn >/dev/null || fail "the downgrade was installed"
expect_installed "$newer" "$work/newer/npMorvane.dll"
msiinfo export "$work/older.msi" LaunchCondition | grep -q "A newer version of npMorvane is already installed" ||
  fail "the package has no message for a downgrade"

step "msiexec /x newer.msi /qn"
wine_run wine msiexec /x "$newer_msi" /qn || fail "the silent uninstall failed"
[ -z "$(installed_versions)" ] || fail "still installed: $(installed_versions)"
[ ! -e "$folder" ] || fail "$folder_win is still there: $(ls -A "$folder")"
! has_key "$plugins" || fail "$plugins is still there: $(wine_run wine reg query "$plugins" /s)"
[ -z "$(value_of "$run" npMorvaneBridge)" ] || fail "$run still starts the bridge"

step "register.cmd /machine writes the key the package wrote"
mkdir -p "$folder"
cp "$bin/npMorvane.dll" "$bin/register.cmd" "$bin/unregister.cmd" "$folder/"
(cd "$folder" && wine_run wine cmd /c register.cmd /machine)
wine_run wine reg query "$(key_of "$PRODUCT_VERSION")" /s >"$work/registered-key"
diff "$work/installed-key" "$work/registered-key" || fail "the package's key differs from register.cmd's"
(cd "$folder" && wine_run wine cmd /c unregister.cmd /machine)

step "done"
