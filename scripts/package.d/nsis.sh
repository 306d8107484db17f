# The per-user NSIS installer (packaging/windows/installer.nsi) of the Windows layout.

# NSIS reads $ and " in a define's value as its own: doubled and escaped.
nsis_text() {
  local text=${1//\$/\$\$}
  printf '%s' "${text//\"/\$\\\"}"
}

make_nsis() {
  echo "package: $nsis_file"
  run_logged "makensis" makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$layout" \
    -DPRODUCT="$(nsis_text "$product")" -DCOMPANY="$(nsis_text "$app_publisher")" \
    -DSHELL_EXE="$layout/tessory-shell-nsis.exe" -DICON="$layout/icon.ico" \
    -DOUTFILE="$work/result/$nsis_file" "$root/packaging/windows/installer.nsi"
}
