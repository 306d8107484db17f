# The input checks of scripts/package, before anything is built or written: the web application,
# the version, the application file (read into app_* variables), the formats, the key and the
# base URL. Sets what the jobs read: version, product, package_name, build_root and
# want_nsis/want_msi/want_deb.

check_input() {
  [ -n "$app" ] || fail "--app is missing (see --help)"
  ! $version_given || [ -n "$version" ] || fail "--version is missing (see --help)"
  [ -n "$out" ] || fail "--out is missing (see --help)"
  out=$(realpath -m -- "$out")
  [ -d "$app" ] || fail "the web application folder $app does not exist"
  # A Next.js project or standalone folder is assembled with its static files (scripts/assemble-app).
  app_refusal=$("$root/scripts/assemble-app" --check "$app" 2>&1) || fail "$app_refusal"
  app=$(cd "$app" && pwd)

  # Windows versions are numeric (four numbers), so pre-release and build suffixes cannot be told
  # apart there: one more reason to ship plain MAJOR.MINOR.PATCH.
  if $version_given; then
    if [[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)[-+] ]]; then
      fail "the version \"$version\" has a pre-release or build part, which Windows version numbers cannot hold: use MAJOR.MINOR.PATCH"
    fi
    [[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$ ]] ||
      fail "the version \"$version\" is not a semantic version of the form MAJOR.MINOR.PATCH (e.g. 1.2.3)"
    ((BASH_REMATCH[1] <= 255 && BASH_REMATCH[2] <= 255 && BASH_REMATCH[3] <= 65535)) ||
      fail "the version $version is too large for Windows Installer (at most 255.255.65535)"
  fi

  # The application file, read by the same reader as the build's: app_* variables.
  [ -f "$config" ] || fail "the application file $config does not exist"
  config=$(realpath -- "$config")
  app_file_arguments=("$config" --shell)
  $version_given && app_file_arguments+=(--version "$version")
  if [ -n "${PARVANE_UPDATER_ENDPOINT:-}${PARVANE_UPDATER_PUBKEY:-}" ]; then
    app_file_arguments+=(--updater-endpoint "${PARVANE_UPDATER_ENDPOINT:-}"
      --updater-pubkey "${PARVANE_UPDATER_PUBKEY:-}")
  fi
  command -v python3 >/dev/null 2>&1 || fail "missing tools: python3; run scripts/bootstrap first"
  # It prints the values, or one line of refusal and nothing else.
  app_values=$(python3 "$root/scripts/app-file" "${app_file_arguments[@]}" 2>&1) || fail "$app_values"
  eval "$app_values"
  version=$app_version
  product=$app_product_name
  package_name=$app_package_name
  # Parvane's builds are the ones scripts/test makes anyway; another application's are its own,
  # unless it is given folders to share (and so recompiles only what its file changes).
  if [ -n "$build_dir" ]; then
    build_root=$(realpath -m -- "$build_dir")
  elif [ "$app_identifier" = com.brevimo.tessory ]; then
    build_root=$root/build
  else
    build_root=$root/build/app-$app_identifier
  fi

  want_nsis=false want_msi=false want_deb=false
  IFS=, read -r -a format_list <<<"$formats"
  ((${#format_list[@]})) || fail "--formats is empty"
  for format in "${format_list[@]}"; do
    case $format in
      nsis) want_nsis=true ;;
      msi) want_msi=true ;;
      deb) want_deb=true ;;
      *) fail "unknown format \"$format\" in --formats: nsis, msi or deb" ;;
    esac
  done

  if [ -n "$key" ]; then
    [ -e "$key" ] || fail "the secret key $key does not exist"
    [ -f "$key" ] || fail "the secret key $key is not a file"
    [ -r "$key" ] && head -c 1 "$key" >/dev/null 2>&1 || fail "the secret key $key cannot be read"
    head -n 1 "$key" | grep -q '^untrusted comment:' ||
      fail "the secret key $key is not a minisign secret key file"
    key=$(cd "$(dirname "$key")" && pwd)/$(basename "$key")
    [ -n "$base_url" ] || fail "--base-url is needed with --key: the feed lists the packages under it"
  fi
  if [ -n "$base_url" ]; then
    [[ $base_url =~ ^https?://[^[:space:]]+$ ]] || fail "the base URL \"$base_url\" is not an http(s) URL"
    base_url=${base_url%/}
  fi
}
