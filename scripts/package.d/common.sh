# What every job of scripts/package uses: the one way to give up, and running a tool with its
# output kept in the work folder's log and shown only when it fails.

fail() {
  echo "package: $*" >&2
  exit 1
}

run_logged() {
  local what=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$what failed"
  fi
}

# The web application, assembled into `dest` (scripts/assemble-app): the same for every package.
copy_app() {
  local dest=$1
  mkdir -p "$(dirname "$dest")"
  run_logged "assembling the web application" "$root/scripts/assemble-app" "$app" "$dest"
}
