# Sourced by every packaging check: the one way to report, and what the checks share: the test
# key pairs, the loopback feed's address and TLS certificates, and the test releases of the sample
# application. Each check finds or makes what it needs through these, so each runs on its own;
# tests/packaging/run runs them all.
set -euo pipefail
export LC_ALL=C
packaging_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$packaging_tests/../.." && pwd)
# Everything the checks make and keep between runs.
work=$root/build/package-test
mkdir -p "$work"
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")

failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}
ok() { echo "ok   $*"; }
# The end of a check: it fails when one of its checks did.
finish() {
  ((failures == 0)) || { echo "$failures $1 checks failed" >&2; exit 1; }
}

# The folder of the test key pairs: test.key, which the test builds trust, and other.key, which
# they do not.
test_keys() {
  local keys=$work/keys name
  for name in test other; do
    if [ ! -f "$keys/$name.key" ]; then
      mkdir -p "$keys"
      rm -f "$keys/$name.key" "$keys/$name.pub"
      minisign -G -W -p "$keys/$name.pub" -s "$keys/$name.key" >/dev/null
    fi
  done
  echo "$keys"
}

# The folder of the loopback feed's certificates: ca.pem, a CA made for these tests, and
# server.pem with server.key for 127.0.0.1, signed by it. Made again a day before they expire.
test_tls() {
  local tls=$work/tls
  if ! openssl x509 -checkend 86400 -noout -in "$tls/server.pem" >/dev/null 2>&1; then
    rm -rf "$tls"
    mkdir -p "$tls"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Parvane test CA" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
      -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server.key" \
      -out "$tls/server.csr" 2>/dev/null
    printf '%s\n' "subjectAltName=IP:127.0.0.1" "extendedKeyUsage=serverAuth" >"$tls/server.ext"
    openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
      -CAcreateserial -days 2 -extfile "$tls/server.ext" -out "$tls/server.pem" 2>/dev/null
  fi
  echo "$tls"
}

# The loopback feed's address. The port is kept in a file, so that the builds that name it stay
# the same from run to run; feed_server.js listens on it (or records another one when it is
# taken, and the releases are made again for that one).
feed_address() {
  local port_file=$work/feed-port
  if [ ! -s "$port_file" ]; then
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' \
      >"$port_file"
  fi
  echo "https://127.0.0.1:$(cat "$port_file")"
}

# What a release is made from: the commit, the changes beside it (but the tests'), the Windows
# runtime, and the files of the folders given. A release made from the same is reused.
source_state() {
  git -C "$root" ls-tree HEAD | grep -v $'\ttests$'
  git -C "$root" diff HEAD -- . ':(exclude)tests'
  git -C "$root" ls-files --others --exclude-standard -- . ':(exclude)tests' |
    (cd "$root" && xargs -r -d '\n' sha256sum)
  readlink -f "$root/build/windows-deps/node/node.exe" || true
  (($#)) && find "$@" -type f -exec sha256sum {} + | sort
  return 0
}

# The folders of the application files among scripts/package arguments: an application file and
# its icon are part of what a release is made from.
config_folders() {
  while (($#)); do
    [ "$1" = --config ] && realpath "$(dirname "$2")"
    shift
  done
  return 0
}

# test_release NAME ARGUMENTS...: the release folder of scripts/package ARGUMENTS for the sample
# application, built with the test key trusted and the loopback feed as the update feed, at the
# commit's time (the same commit makes the same files). Reused while nothing it is made from
# changed. Prints the folder; the packaging's output goes to standard error.
test_release() {
  local name=$1
  shift
  local releases=$work/releases keys feed stamp configs
  keys=$(test_keys)
  mapfile -t configs < <(config_folders "$@")
  feed=$(feed_address)
  local out=$releases/$name
  mkdir -p "$releases"
  stamp=$({
    printf '%s\n' "$@" "$feed" "$(sha256sum "$keys/test.pub")"
    source_state "${configs[@]}"
  } | sha256sum | cut -c1-64)
  if [ "$(cat "$out.stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$out" "$out.stamp"
    local start=$SECONDS
    PARVANE_UPDATER_PUBKEY=$(base64 -w0 "$keys/test.pub") \
      PARVANE_UPDATER_ENDPOINT=$feed/latest.json \
      SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct) \
      "$root/scripts/package" --app "$root/examples/webapp" --out "$out" "$@" >&2
    echo "packaging $name took $((SECONDS - start)) s" >&2
    echo "$stamp" >"$out.stamp"
  fi
  echo "$out"
}

# signed_release VERSION [ARGUMENTS...]: a release signed with the test key, its feed listing the
# packages under the loopback feed's VERSION folder.
signed_release() {
  local version=$1
  shift
  test_release "$version$(release_suffix "$@")" --version "$version" --key "$(test_keys)/test.key" \
    --base-url "$(feed_address)/$version" --notes "Test release $version" "$@"
}

# A name for the release of these arguments beside the version: its formats and application.
release_suffix() {
  local suffix=
  while (($#)); do
    case $1 in
      --formats) suffix+=-${2//,/-} ;;
      --config) suffix+=-$(basename "$(dirname "$(realpath "$2")")") ;;
    esac
    shift
  done
  echo "$suffix"
}

# start_feed_server FOLDER REQUEST_LOG: serves FOLDER over HTTPS at the feed's address and logs
# each request's path; prints the server's process id once it listens.
start_feed_server() {
  local tls pid
  tls=$(test_tls)
  feed_address >/dev/null
  rm -f "$work/feed-port.ready"
  node "$packaging_tests/feed_server.js" "$1" "$tls/server.pem" "$tls/server.key" \
    "$work/feed-port" "$2" >"$work/feed-server.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    [ -e "$work/feed-port.ready" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/feed-server.log" >&2; return 1; }
    sleep 0.1
  done
  [ -e "$work/feed-port.ready" ] || { echo "the feed server did not start" >&2; return 1; }
  echo "$pid"
}

# update_tools VERSION: a folder with update_trigger.exe, which stands in for the executable of
# the signed test release VERSION (it asks the feed for an update as the application's page
# would), and command_line_probe.exe; both are built from that release's configuration.
update_tools() {
  local version=$1 release tools stamp
  release=$(signed_release "$version")
  tools=$release.tools
  stamp=$({
    cat "$release.stamp"
    source_state "$root/tests/update_trigger"
  } | sha256sum | cut -c1-64)
  if [ "$(cat "$tools/stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$tools"
    mkdir -p "$tools"
    (
      cd "$root"
      cmake --preset win32-release -DPARVANE_APP_FILE="$root/app.json" \
        -DPARVANE_RELEASE_VERSION="$version" -DPARVANE_UPDATER_ENDPOINT="$(feed_address)/latest.json" \
        -DPARVANE_UPDATER_PUBKEY="$(base64 -w0 "$(test_keys)/test.pub")"
      cmake --build --preset win32-release --target update_trigger command_line_probe
    ) >"$tools/build.log" 2>&1 || { cat "$tools/build.log" >&2; return 1; }
    cp "$root/build/win32-release/bin/update_trigger.exe" \
      "$root/build/win32-release/bin/command_line_probe.exe" "$tools/"
    echo "$stamp" >"$tools/stamp"
  fi
  echo "$tools"
}

# The second application of the checks, beside Parvane: its own name, identifier, window and
# icon.
second_app=$(realpath "$packaging_tests/second-app/app.json")

# Its signed test release 1.0.0, built in Parvane's build folders: only what its application
# file changes is compiled again. The folders are configured for Parvane again afterwards, so a
# build of the presets still makes Parvane.
second_app_release() {
  local out preset
  out=$(signed_release 1.0.0 --config "$second_app" --build-dir "$root/build")
  for preset in release win32-release; do
    if [ -f "$root/build/$preset/CMakeCache.txt" ]; then
      (cd "$root" && cmake --preset "$preset" -DPARVANE_APP_FILE="$root/app.json" >/dev/null) ||
        return 1
    fi
  done
  echo "$out"
}
