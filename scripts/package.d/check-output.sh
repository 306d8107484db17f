# The checks of scripts/package that follow the input's: the output folder may only hold this
# release's files, and every tool the chosen formats need is there. Sets the package file names
# (nsis_file, msi_file, deb_file) and release_files.

check_output() {
  nsis_file=${product}_${version}_x64-setup.exe
  msi_file=${product}_${version}_x64.msi
  deb_file=${package_name}_${version}_amd64.deb
  # Everything a run may write into the output folder.
  release_files=("$nsis_file" "$nsis_file.sig" "$msi_file" "$msi_file.sig" "$deb_file"
    "$deb_file.sig" latest.json)

  # A folder of another release is never written over: its feed and packages belong together.
  if [ -e "$out" ]; then
    [ -d "$out" ] || fail "the output $out exists and is not a folder"
    shopt -s nullglob dotglob
    for entry in "$out"/*; do
      name=$(basename "$entry")
      for prefix in "$product" "$package_name"; do
        # The names hold any character, so they are compared as text, not as patterns.
        [ "${name#"${prefix}_"}" != "$name" ] || continue
        held=${name#"${prefix}_"}
        held=${held%%_*}
        if [[ $held =~ ^[0-9] ]] && [ "$held" != "$version" ]; then
          fail "the output folder $out holds version $held ($name), not $version: choose another folder"
        fi
      done
      if [ "$name" = latest.json ]; then
        feed_version=$(node -e 'try { process.stdout.write(String(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).version)) } catch (e) { process.stdout.write("?") }' "$entry")
        [ "$feed_version" = "$version" ] ||
          fail "the output folder $out holds the feed of version $feed_version, not $version: choose another folder"
      fi
      known=false
      for file in "${release_files[@]}"; do
        [ "$name" = "$file" ] && known=true
      done
      $known || fail "the output folder $out holds $name, which this script did not write: choose another folder"
    done
    shopt -u nullglob dotglob
  fi

  missing_tools=()
  for tool in cmake ninja npm node strip; do
    command -v "$tool" >/dev/null 2>&1 || missing_tools+=("$tool")
  done
  $want_nsis && { command -v makensis >/dev/null 2>&1 || missing_tools+=(makensis); }
  $want_msi && { command -v wixl >/dev/null 2>&1 || missing_tools+=(wixl); }
  $want_deb && for tool in dpkg-deb dpkg-shlibdeps convert; do
    command -v "$tool" >/dev/null 2>&1 || missing_tools+=("$tool")
  done
  [ -n "$key" ] && { command -v minisign >/dev/null 2>&1 || missing_tools+=(minisign); }
  ((${#missing_tools[@]} == 0)) || fail "missing tools: ${missing_tools[*]}; run scripts/bootstrap first"
}
