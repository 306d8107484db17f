# The Windows layout both installers take: resources\node.exe, the web application as
# resources\next, the icon, and the executable once per installer kind, marked with it (the
# updater picks the package of its own kind).

windows_layout() {
  layout=$work/windows
  mkdir -p "$layout/resources"
  cp "$root/build/windows-deps/node/node.exe" "$layout/resources/node.exe"
  copy_app "$layout/resources/next"
  cp "$build_root/win32-release/generated/app_file/app.ico" "$layout/icon.ico"
  local kind
  for kind in nsis msi; do
    cp "$build_root/win32-release/bin/tessory-shell.exe" "$layout/tessory-shell-$kind.exe"
    "$root/scripts/mark-installer-kind" "$layout/tessory-shell-$kind.exe" "$kind"
  done
  find "$layout" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
