# The per-user MSI (packaging/windows/installer.wxs, with wixl) of the Windows layout.

# Every version is a product of its own, with a product code made from its version, so the same
# version always gets the same code. Parvane's codes stay what they were; another application's
# are its identifier's.
msi_product_code() {
  local digest
  if [ "$app_identifier" = com.brevimo.tessory ]; then
    digest=$(printf 'brevimo/Parvane/msi/%s' "$version" | sha1sum | cut -c1-32)
  else
    digest=$(printf '%s/msi/%s' "$app_identifier" "$version" | sha1sum | cut -c1-32)
  fi
  echo "${digest:0:8}-${digest:8:4}-5${digest:13:3}-$(printf '%x' $(((16#${digest:16:1} & 3) | 8)))${digest:17:3}-${digest:20:12}"
}

make_msi() {
  echo "package: $msi_file"
  local product_code
  product_code=$(msi_product_code)
  # wixl reads sources relative to the current folder.
  (
    cd "$layout"
    find resources/next -type f | LC_ALL=C sort |
      wixl-heat --var var.Next --directory-ref NextDir --component-group WebApplication \
        -p resources/next/ --win64 >"$work/next.wxs"
    run_logged "wixl" wixl -a x64 -D Version="$version" -D ProductCode="$product_code" \
      -D Product="$product" -D Publisher="$app_publisher" -D UpgradeCode="$app_upgrade_code" \
      -D ShellGuid="$app_msi_shell_guid" -D RuntimeGuid="$app_msi_runtime_guid" \
      -D StartMenuGuid="$app_msi_start_menu_guid" \
      -D Win64=yes -D ShellExe=tessory-shell-msi.exe -D Stage=. -D Next=resources/next \
      -D Icon=icon.ico -o "$work/result/$msi_file" "$root/packaging/windows/installer.wxs" \
      "$work/next.wxs"
  )
  # wixl removes the older product only after installing the new one, and so after the
  # launch at the end; removing it first keeps the launched program away from a removal.
  run_logged "msibuild" msibuild "$work/result/$msi_file" -q \
    "UPDATE InstallExecuteSequence SET Sequence = 1501 WHERE Action = 'RemoveExistingProducts'"
}
