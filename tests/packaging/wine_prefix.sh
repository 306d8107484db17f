# Sourced by the checks under Wine. fresh_wine_prefix makes $WINEPREFIX a prefix of its own that
# reports Windows 10 (which the Node.js runtime needs), copied from a template made once:
# making a prefix takes most of a minute, copying it a second. It then sets
#   wine_user   the Windows user name
#   local_data  that user's local application data, as a Linux path
#   install_dir where both installers put the program (local_data/Parvane)
#   app_data    the shell's data folder for the user: its key and database
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

fresh_wine_prefix() {
  local template=$WINEPREFIX.template
  if [ ! -f "$template/.prefix-win10-ready" ]; then
    rm -rf "$template"
    mkdir -p "$template"
    WINEPREFIX=$template wineboot -i >/dev/null 2>&1
    WINEPREFIX=$template wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
    WINEPREFIX=$template wineserver -w
    touch "$template/.prefix-win10-ready"
  fi
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  cp -a "$template" "$WINEPREFIX"
  wine_user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
  local_data=$WINEPREFIX/drive_c/users/$wine_user/AppData/Local
  install_dir=$local_data/Parvane
  app_data=$WINEPREFIX/drive_c/users/$wine_user/AppData/Roaming/com.brevimo.tessory
}

# The numeric version in the version resource of a Windows executable: "1,0,1,0" for 1.0.1.
file_version() {
  x86_64-w64-mingw32-windres -i "$1" -O rc 2>/dev/null | sed -n 's/^ FILEVERSION //p' | tr -d ' ' ||
    true
}

# The products Windows Installer knows for this user, and the versions of the uninstall entries.
user_products() {
  grep -c '^\[Software\\\\Microsoft\\\\Installer\\\\Products\\\\[0-9A-F]*\]' "$WINEPREFIX/user.reg" || true
}
uninstall_versions() {
  local hive
  for hive in HKLM HKCU; do
    wine reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null |
      tr -d '\r' | awk '/^HKEY/ { key = $0 } $1 == "DisplayName" && $3 == "Parvane" { name[key] = 1 }
        $1 == "DisplayVersion" { version[key] = $3 } END { for (k in name) print version[k] }'
  done
}
