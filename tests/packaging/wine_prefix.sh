# Sourced by the checks under Wine. Every function works on $WINEPREFIX and prints what it finds;
# none sets a variable of its caller.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Makes $WINEPREFIX a prefix of its own that reports Windows 10 (which the Node.js runtime
# needs), copied from a template made once: making a prefix takes most of a minute, copying it a
# second. winecfg sets the version where programs read it: the version calls and the registry's
# CurrentVersion key, which Windows Installer's launch conditions read.
fresh_wine_prefix() {
  local template=$WINEPREFIX.template
  if [ ! -f "$template/.prefix-winecfg-win10-ready" ]; then
    rm -rf "$template"
    mkdir -p "$template"
    WINEPREFIX=$template wineboot -i >/dev/null 2>&1
    WINEPREFIX=$template wine winecfg -v win10 >/dev/null 2>&1
    WINEPREFIX=$template wineserver -w
    touch "$template/.prefix-winecfg-win10-ready"
  fi
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  cp -a "$template" "$WINEPREFIX"
}

# Makes the prefix report another Windows version (win7, win81, win10, as winecfg names them).
wine_windows_version() {
  wine winecfg -v "$1" >/dev/null 2>&1
  wineserver -w
}

# The Windows user name.
wine_user() {
  wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r'
}

# The user's profile folder, as a Linux path: AppData/Local/<product> is where both installers
# put a product, AppData/Roaming/<identifier> the shell's data folder with its key and database.
wine_profile() {
  echo "$WINEPREFIX/drive_c/users/$(wine_user)"
}

# The numeric version in the version resource of a Windows executable: "1,0,1,0" for 1.0.1.
file_version() {
  x86_64-w64-mingw32-windres -i "$1" -O rc 2>/dev/null | sed -n 's/^ FILEVERSION //p' | tr -d ' ' ||
    true
}

# The products Windows Installer knows for this user, and the versions of the uninstall entries
# of a product (default: Parvane).
user_products() {
  grep -c '^\[Software\\\\Microsoft\\\\Installer\\\\Products\\\\[0-9A-F]*\]' "$WINEPREFIX/user.reg" || true
}
uninstall_versions() {
  local hive product=${1:-Parvane}
  for hive in HKLM HKCU; do
    wine reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null |
      tr -d '\r' | awk -v product="$product" '/^HKEY/ { key = $0 }
        $1 == "DisplayName" { $1 = ""; $2 = ""; sub(/^  */, ""); if ($0 == product) name[key] = 1 }
        $1 == "DisplayVersion" { version[key] = $3 } END { for (k in name) print version[k] }'
  done
}

# Every file of a folder with its digest, to compare before and after.
folder_digest() {
  (cd "$1" && find . -type f -exec sha256sum {} + | sort -k2)
}
