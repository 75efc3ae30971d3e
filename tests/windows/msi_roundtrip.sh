#!/usr/bin/env bash
# The MSI's round trip under Wine in a fresh prefix: a quiet per-machine install, the installed
# program's stop run against the ZIP's simulated component, a quiet removal that leaves nothing.
# Usage: msi_roundtrip.sh PACKAGE.msi PACKAGE.zip UiDriver.exe
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 3 ] || { echo "usage: msi_roundtrip.sh PACKAGE.msi PACKAGE.zip UiDriver.exe" >&2; exit 2; }
absolute() { printf '%s/%s\n' "$(cd "$(dirname "$1")" && pwd)" "$(basename "$1")"; }
msi=$(absolute "$1")
zip=$(absolute "$2")
driver=$(absolute "$3")

work=$(mktemp -d /tmp/sarnivox-msi.XXXXXX)
export WINEPREFIX="$work/prefix"
source "$repo/tools/wine/env.sh"
trap 'sarnivox_wine_down; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# What the MSI must install: the ZIP's files without the simulated component.
unzip -q "$zip" -d "$work/zip"
top=$(find "$work/zip" -mindepth 1 -maxdepth 1 -type d)
expected=$(cd "$top" && find . -type f ! -path './tools/*' | sort)
component="$top/tools/SimControl.dll"
product=$(msiinfo export "$msi" Property | awk '$1 == "ProductCode" { print $2 }' | tr -d '\r')
version=$(msiinfo export "$msi" Property | awk '$1 == "ProductVersion" { print $2 }' | tr -d '\r')
# Windows Installer files its products under the code with each group of hex digits reversed.
packed=$(python3 -c 'import sys; g = sys.argv[1].strip("{}").replace("-", "")
print(g[7::-1] + g[11:7:-1] + g[15:11:-1] + "".join(g[i + 1] + g[i] for i in range(16, 32, 2)))' "$product")
echo "MSI $(basename "$msi"): product code $product, version $version"

sarnivox_wine_up "$component"
installed="$WINEPREFIX/drive_c/Program Files/Sarnivox"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"

status=0
wine msiexec /i "$(sarnivox_wine_path "$msi")" /qn >"$work/install.out" 2>&1 || status=$?
echo "msiexec /i /qn: exit status $status"
[ "$status" -eq 0 ] || fail "the install failed"

found=$(cd "$installed" 2>/dev/null && find . -type f | sort || true)
if [ "$found" = "$expected" ]; then
  echo "installed in C:\\Program Files\\Sarnivox: $(echo $found | sed 's|\./||g')"
  while read -r file; do
    cmp -s "$top/$file" "$installed/$file" || fail "$file differs from the ZIP's"
  done <<<"$expected"
else
  fail "installed files differ from the ZIP's without tools/:"$'\n'"$(diff <(echo "$expected") <(echo "$found") || true)"
fi

wine reg query "$uninstall_key" >"$work/arp.txt" 2>&1 || fail "no Add/Remove Programs entry $uninstall_key"
for want in "DisplayName REG_SZ Sarnivox" "DisplayVersion REG_SZ $version" "Publisher REG_SZ Sarnivox" \
  "NoModify REG_DWORD 0x1" "NoRepair REG_DWORD 0x1"; do
  if tr -d '\r' <"$work/arp.txt" | awk '{ $1 = $1; print }' | grep -qxF "$want"; then
    echo "Add/Remove Programs: $want"
  else
    fail "Add/Remove Programs lacks $want"
  fi
done

# The installed program on the installed stop example, its path unquoted as the guide says.
export SARNIVOX_SIM_LOG
SARNIVOX_SIM_LOG=$(sarnivox_wine_path "$work/component.log")
exe='C:\Program Files\Sarnivox\Sarnivox.exe'
printf '%s' "\"$exe\" C:\\Program Files\\Sarnivox\\examples\\stop.txt" >"$work/cmdline.txt"
wine "$driver" --report "$work/report.txt" --exe "$exe" --cmdline-file "$work/cmdline.txt" \
  >"$work/driver.out" 2>&1 || true
code=$(sed -n 's/^exit code=\([0-9]*\).*/\1/p' "$work/report.txt" 2>/dev/null | tail -n 1)
calls=$(tr '\n' ';' <"$work/component.log" 2>/dev/null || true)
echo "installed program on examples\\stop.txt: exit status ${code:-none}, calls: $calls"
[ "$code" = 0 ] || fail "the installed program's stop run did not end with 0"
[ "$calls" = "Create -> 0;Stop -> 0;Release refs=0;" ] || fail "unexpected calls on the component"

# The guide's login script: start /wait, the status through %ERRORLEVEL% and exit /b; with a
# failing Stop it must be 12.
printf 'Stop 0x80004005\n' >"$work/failing-stop.txt"
printf '@echo off\r\nstart "" /wait "%s" C:\\Program Files\\Sarnivox\\examples\\stop.txt\r\nset status=%%ERRORLEVEL%%\r\nexit /b %%status%%\r\n' \
  "$exe" >"$work/login.cmd"
status=0
SARNIVOX_SIM_SCRIPT=$(sarnivox_wine_path "$work/failing-stop.txt") \
  wine cmd /c "$(sarnivox_wine_path "$work/login.cmd")" >"$work/login.out" 2>&1 || status=$?
echo "login script (start \"\" /wait) with a failing Stop: exit status $status"
[ "$status" -eq 12 ] || fail "the login script did not pass on exit status 12"

status=0
wine msiexec /x "$(sarnivox_wine_path "$msi")" /qn >"$work/remove.out" 2>&1 || status=$?
echo "msiexec /x /qn: exit status $status"
[ "$status" -eq 0 ] || fail "the removal failed"
if [ -e "$installed" ]; then fail "C:\\Program Files\\Sarnivox is still there"; fi
if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "$uninstall_key is still there"; fi
cached=$(find "$WINEPREFIX/drive_c/windows/Installer" -name '*.msi' 2>/dev/null | wc -l)
[ "$cached" -eq 0 ] || fail "$cached cached packages left in C:\\windows\\Installer"

# The rehearsal component goes as the guide says; then no trace of Sarnivox may remain.
wine regsvr32 /u /s "$(sarnivox_wine_path "$component")" >/dev/null 2>&1 || fail "regsvr32 /u failed"
wine reg delete 'HKLM\Software\Classes\CLSID\{7B956261-C955-11D0-9225-006097498625}' /f \
  >/dev/null 2>&1 || fail "deleting the machine-wide copy of the registration failed"
sarnivox_wine_down # writes the registry files
left=$(cat "$WINEPREFIX"/*.reg | grep -i -c -e "$product" -e "$packed" -e sarnivox || true)
[ "$left" -eq 0 ] || fail "the registry still names the product $left times: $(grep -i -e "$product" -e "$packed" -e sarnivox "$WINEPREFIX"/*.reg | head -5)"
echo "after removal: no install folder, no Uninstall entry, no cached package, registry lines naming it: $left"

[ "$failures" -eq 0 ] || { echo "MSI round trip: $failures failures"; exit 1; }
echo "MSI round trip: ok"
