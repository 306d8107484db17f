# The release builds of scripts/package: the application file's values, the version and the test
# feed's settings are given to every configure, and only the shell's targets are built.

build_preset() {
  local preset=$1
  # Every setting every time: a build folder never keeps one from an earlier run.
  local settings=(-DPARVANE_APP_FILE="$config" -DPARVANE_RELEASE_VERSION="$version"
    -DPARVANE_UPDATER_ENDPOINT="${PARVANE_UPDATER_ENDPOINT:-}"
    -DPARVANE_UPDATER_PUBKEY="${PARVANE_UPDATER_PUBKEY:-}")
  echo "package: building $preset $version"
  (cd "$root" && run_logged "configuring $preset" cmake --preset "$preset" \
    -B "$build_root/$preset" "${settings[@]}")
  (cd "$root" && run_logged "building $preset" cmake --build "$build_root/$preset" --target tessory-shell)
}

# The Windows build with its libraries and runtime, and the optimised Linux build that
# scripts/test builds anyway, for the programs alone (the .deb job strips them).
build_all() {
  if [ -n "$app_updater_endpoints" ]; then
    echo "package: $product $version ($app_identifier), updater: $app_updater_endpoints"
  else
    echo "package: $product $version ($app_identifier), updater: off (no \"updater\" in $config)"
  fi
  if $want_nsis || $want_msi; then
    run_logged "preparing the Windows libraries and runtime (scripts/windows-deps)" "$root/scripts/windows-deps"
    build_preset win32-release
  fi
  if $want_deb; then
    build_preset release
  fi
}
