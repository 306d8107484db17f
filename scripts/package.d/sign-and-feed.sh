# Signatures and the update feed: each package is signed with minisign (FILE.sig beside it), the
# builds must trust the key that signed them, and latest.json lists the Windows packages under
# the base URL.

# The public key the builds trust, as a file minisign reads.
trusted_key_file() {
  printf '%s' "$app_updater_pubkey" | base64 -d >"$work/trusted.pub" 2>/dev/null || true
  echo "$work/trusted.pub"
}

# Signs `file` into file.sig; the trusted comment names the file and the version.
sign() {
  local file=$1
  minisign -S -s "$key" -m "$file" -x "$file.sig" \
    -t "$(basename "$file") $product $version" </dev/null >"$log" 2>&1 ||
    { cat "$log" >&2; fail "minisign could not sign $(basename "$file") with $key"; }
}

sign_and_feed() {
  local produced=() file preset trusted probe
  $want_nsis && produced+=("$nsis_file")
  $want_msi && produced+=("$msi_file")
  $want_deb && produced+=("$deb_file")
  for file in "${produced[@]}"; do
    sign "$work/result/$file"
  done
  # An executable that cannot verify its own updates is no release.
  for preset in win32-release release; do
    case $preset in
      win32-release) $want_nsis || $want_msi || continue ;;
      release) $want_deb || continue ;;
    esac
    trusted=$(trusted_key_file "$preset")
    probe=$work/result/${produced[0]}
    minisign -V -q -p "$trusted" -m "$probe" -x "$probe.sig" >/dev/null 2>&1 ||
      fail "the $preset build trusts another public key than the one of $key: set PARVANE_UPDATER_PUBKEY to Base64 of the public key file"
  done

  $want_nsis || $want_msi || return 0
  echo "package: latest.json"
  local entries=()
  $want_nsis && entries+=("windows-x86_64-nsis=$nsis_file")
  $want_msi && entries+=("windows-x86_64-msi=$msi_file")
  # A copy that knows no installer kind gets the NSIS installer, the common case.
  if $want_nsis; then
    entries+=("windows-x86_64=$nsis_file")
  else
    entries+=("windows-x86_64=$msi_file")
  fi
  node "$jobs/feed.js" "$work/result" "$version" "${notes:-$product $version}" "$SOURCE_DATE_EPOCH" \
    "$base_url" "${entries[@]}" >"$work/result/latest.json"
}
