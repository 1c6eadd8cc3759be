#!/usr/bin/env bash
# What scripts/build asks CMake for each build kind, with cmake replaced by
# a stub that records its arguments: the release tree (scripts/run's) must
# leave out the tests and the benchmarks, whose packages scripts/run does
# not install, unless the environment asks for them.
# Usage: build_test.sh SOURCE_ROOT
set -euo pipefail
root=$(realpath "${1:-$(dirname "$0")/../..}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
mkdir -p "$work/bin"
# shellcheck disable=SC2016 # the stub's own variables
printf '#!/bin/sh\n[ "$1" = --build ] || echo "$*" >"%s/configure"\n' "$work" >"$work/bin/cmake"
chmod +x "$work/bin/cmake"

# kind, environment, options the configure must carry
while IFS='|' read -r kind environment expected; do
  rm -f "$work/configure"
  read -ra assignments <<<"$environment"
  env PATH="$work/bin:$PATH" "${assignments[@]}" "$root/scripts/build" "$kind" >/dev/null
  for option in $expected; do
    grep -q -- "$option\( \|$\)" "$work/configure" || {
      echo "FAIL: scripts/build $kind ${environment:+($environment) }does not pass $option:" \
        "$(cat "$work/configure")" >&2
      failures=$((failures + 1))
    }
  done
done <<'CASES'
release||-DZENTROVA_TESTS=OFF -DZENTROVA_BENCH=OFF
release|ZENTROVA_TESTS=ON|-DZENTROVA_TESTS=ON -DZENTROVA_BENCH=OFF
release|ZENTROVA_BENCH=ON|-DZENTROVA_TESTS=OFF -DZENTROVA_BENCH=ON
sanitize||-DZENTROVA_TESTS=ON -DZENTROVA_BENCH=ON -DZENTROVA_SANITIZE=ON
tsan||-DZENTROVA_TESTS=ON -DZENTROVA_BENCH=OFF
CASES
[ "$failures" = 0 ] || exit 1
echo "build_test: passed"
