#!/usr/bin/env bash
# The installer under Wine, as a planner's machine meets it: a silent install
# for the user, the files and Visio's paths in place, the installed program
# answering and running command 2 over COM, an upgrade that keeps a changed
# settings file, and silent uninstalls that leave nothing of ours but a
# settings file the user changed.
# Usage: msi_e2e.sh MSI MINGW_BUILD SERVER_BUILD LINUX_BUILD
set -uo pipefail
msi=$1 build=$2 server=$3 linux=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/com_lib.sh"
[ -f "$msi" ] || fail "no installer at $msi"
visio='HKCU\Software\Microsoft\Office\16.0\Visio\Application'

msiexec() {  # msiexec /i|/x PACKAGE: silent, with a log; fails on an error
  local what=$1 package=$2 log=$work/msi-$RANDOM.log
  timeout 300 wine msiexec "$what" "$(winpath "$package")" /qn /l*v "$(winpath "$log")" \
    >/dev/null 2>&1
  local rc=$?
  [ $rc -eq 0 ] || { iconv -f UTF-16LE -t UTF-8 "$log" 2>/dev/null | tail -n 30; fail "msiexec $what: $rc"; }
}
value() {  # the data of a registry value, or nothing
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n {sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print}'
}
local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
[ -n "$local_app_data" ] || fail "no %LOCALAPPDATA%"
folder_win="$local_app_data\\Programs\\Tarnwick"
folder=$(winepath -u "$folder_win" 2>/dev/null)
[ -n "$folder" ] || fail "no Unix path for $folder_win"
# Whatever an earlier run left installed goes first.
timeout 300 wine msiexec /x "$(winpath "$msi")" /qn >/dev/null 2>&1
rm -rf "$folder"
wine reg delete 'HKCU\Software\Microsoft\Office\16.0' /f >/dev/null 2>&1
# A path the user set before: it stays, ours comes after it.
wine reg add "$visio" /v AddonsPath /d 'D:\Shapes' /f >/dev/null 2>&1 || fail "reg add"

echo "== install"
msiexec /i "$msi"
for f in tarnwick.exe Tarnwick.vssx tarnwick.ini; do
  [ -f "$folder/$f" ] || fail "$f was not installed: $(ls "$folder" 2>&1)"
done
[ "$(value "$visio" AddonsPath)" = "D:\\Shapes;$folder_win" ] ||
  fail "AddonsPath: $(value "$visio" AddonsPath)"
[ "$(value "$visio" StencilPath)" = "$folder_win" ] || fail "StencilPath: $(value "$visio" StencilPath)"

echo "== the installed program"
version=$(timeout 60 wine "$folder/tarnwick.exe" --version | tr -d '\r')
[ "$version" = "tarnwick 1.0.0.3" ] || fail "--version: $version"
make_plan "$work/plan.vsdx"
cp "$work/plan.vsdx" "$work/linux.vsdx"
run_linux --drawing "$work/linux.vsdx" 2
register "$local_clsid"
start_server "$work/plan.vsdx"
timeout 120 wine "$folder/tarnwick.exe" 2 >"$work/out" 2>"$work/err" </dev/null
rc=$?
quit_server
[ $rc -eq 0 ] || { cat "$work/err"; fail "command 2: exit code $rc"; }
cmp <(page_part "$work/linux.vsdx") <(page_part "$work/plan.vsdx") ||
  fail "the installed program renumbered otherwise than the Linux file mode"

echo "== uninstall: the settings file as shipped goes with the rest"
msiexec /x "$msi"
[ ! -e "$folder" ] || fail "left behind: $(ls -A "$folder")"
[ "$(value "$visio" AddonsPath)" = 'D:\Shapes' ] || fail "AddonsPath: $(value "$visio" AddonsPath)"
wine reg query "$visio" /v StencilPath >/dev/null 2>&1 && fail "StencilPath stayed"

echo "== install, change the settings, upgrade, uninstall"
wine reg delete 'HKCU\Software\Microsoft\Office\16.0' /f >/dev/null 2>&1
msiexec /i "$msi"
printf 'base=C:\\Data\\VARTENA.FDB\r\nuser=IVANOV\r\npassword=ivanov1\r\n' >"$folder/tarnwick.ini"
cp "$folder/tarnwick.ini" "$work/changed.ini"
# The same program as a later version: a new version, product and package
# code, and the older versions it replaces.
cp "$msi" "$work/later.msi"
msibuild "$work/later.msi" -q "UPDATE \`Property\` SET \`Value\` = '1.0.4' WHERE \`Property\` = 'ProductVersion'" ||
  fail "msibuild"
msibuild "$work/later.msi" -q \
  "UPDATE \`Property\` SET \`Value\` = '{6E9A3C10-5B2D-4C8E-9F41-2A7D0E5B1AFF}' WHERE \`Property\` = 'ProductCode'" ||
  fail "msibuild"
upgrade_code='{6E9A3C10-5B2D-4C8E-9F41-2A7D0E5B1A00}'
msibuild "$work/later.msi" -q 'DELETE FROM `Upgrade`' || fail "msibuild"
msibuild "$work/later.msi" -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '1.0.4', 1, 'WIX_UPGRADE_DETECTED')" ||
  fail "msibuild"
msibuild "$work/later.msi" -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '1.0.4', 2, 'WIX_DOWNGRADE_DETECTED')" ||
  fail "msibuild"
msibuild "$work/later.msi" -s 'tarnwick 1.0.4' tarnwick 'x64;1049' '{6E9A3C10-5B2D-4C8E-9F41-2A7D0E5B1AFE}' ||
  fail "msibuild -s"
msiexec /i "$work/later.msi"
cmp "$work/changed.ini" "$folder/tarnwick.ini" || fail "the upgrade overwrote the changed settings"
[ "$(value "$visio" AddonsPath)" = "$folder_win" ] || fail "AddonsPath: $(value "$visio" AddonsPath)"
msiexec /x "$work/later.msi"
[ "$(ls -A "$folder")" = tarnwick.ini ] || fail "left behind: $(ls -A "$folder")"
cmp "$work/changed.ini" "$folder/tarnwick.ini" || fail "the changed settings were touched"
wine reg query 'HKCU\Software\Microsoft\Office\16.0' >/dev/null 2>&1 &&
  fail "Visio's keys made for us stayed: $(wine reg query 'HKCU\Software\Microsoft\Office\16.0' /s)"
rm -rf "$folder"
echo "ok: msi"
