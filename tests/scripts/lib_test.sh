#!/usr/bin/env bash
# scripts/lib.sh and the scripts' use of apt-get, with apt-get, dpkg-query
# and sudo replaced by stubs that record what they were asked.
# Usage: lib_test.sh SOURCE_ROOT
set -euo pipefail
root=$(realpath "${1:-$(dirname "$0")/../..}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/bin"
# dpkg-query: the packages listed in $work/installed are installed.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for name; do :; done
grep -qx "$name" "$STUB_DIR/installed" && printf 'install ok installed'
exit 0
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "DEBIAN_FRONTEND=$DEBIAN_FRONTEND $*" >>"$STUB_DIR/apt.log"
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*
export STUB_DIR=$work PATH="$work/bin:$PATH"

# need_packages: INSTALLED, ASKED, the apt-get calls expected (one a line).
check_need_packages() {
  local installed=$1 asked=$2 expected=$3 packages
  tr ' ' '\n' <<<"$installed" >"$work/installed"
  : >"$work/apt.log"
  read -ra packages <<<"$asked"
  (cd "$root" && . scripts/lib.sh && need_packages "${packages[@]}" 2>/dev/null) ||
    fail "need_packages $asked failed"
  [ "$(cat "$work/apt.log")" = "$expected" ] ||
    fail "need_packages $asked with '$installed' installed ran:
$(cat "$work/apt.log")
expected:
$expected"
}
lock="-qq -o DPkg::Lock::Timeout=600"
check_need_packages "cmake ninja-build" "cmake ninja-build" ""
check_need_packages "cmake" "cmake ninja-build wrk" \
  "DEBIAN_FRONTEND=noninteractive $lock update
DEBIAN_FRONTEND=noninteractive $lock install -y --no-install-recommends ninja-build wrk"

# need_package_sets: the union of the sets; an unknown set fails and
# installs nothing.
printf '' >"$work/installed"
: >"$work/apt.log"
(cd "$root" && . scripts/lib.sh && need_package_sets bench page 2>/dev/null)
grep -q "install -y --no-install-recommends libbenchmark-dev time chromium curl$" "$work/apt.log" ||
  fail "need_package_sets bench page ran: $(cat "$work/apt.log")"
: >"$work/apt.log"
if (cd "$root" && . scripts/lib.sh && need_package_sets programs no-such-set 2>/dev/null); then
  fail "need_package_sets accepted an unknown set"
fi
[ ! -s "$work/apt.log" ] || fail "an unknown set still installed: $(cat "$work/apt.log")"

# service_port: the port a started service names; a failure, with its
# output, when the service ends without listening.
(sleep 0.2 && echo "listening on 127.0.0.1:4711") >"$work/up.log" &
port=$(cd "$root" && . scripts/lib.sh && service_port "$work/up.log" $!) || true
[ "$port" = 4711 ] || fail "service_port read '$port' from: $(cat "$work/up.log")"
echo "no database" >"$work/down.log" &
if message=$(cd "$root" && . scripts/lib.sh && service_port "$work/down.log" $! 2>&1); then
  fail "service_port accepted a service that ended: $message"
elif [[ "$message" != *"no database"* ]]; then
  fail "service_port did not show the service's output: $message"
fi

# Every apt-get that installs, removes or reads the package lists waits for
# a running apt or dpkg instead of failing at once.
while IFS= read -r hit; do
  [[ "$hit" == *DPkg::Lock::Timeout* ]] || fail "apt-get without a lock time-out: $hit"
done < <(grep -nE '(^|[;&|(]|then|do)[[:space:]]*apt-get [^|;&]*(update|install|purge|remove)\b' \
  "$root"/scripts/* "$root/.ci/run")
# Only lib.sh installs what a script needs; test-packages installs the
# built packages, test-vm downloads the kernel's.
own=$(grep -l 'apt-get' "$root"/scripts/* | grep -vE '/(lib\.sh|test-packages|test-vm)$' || true)
[ -z "$own" ] || fail "scripts that call apt-get instead of need_packages: ${own//$'\n'/ }"

[ "$failures" = 0 ] || exit 1
echo "lib_test: passed"
