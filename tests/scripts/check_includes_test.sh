#!/usr/bin/env bash
# scripts/check-includes on a small source tree of three layers (top over
# middle over base), one case a row: a change to the tree and the fault the
# check must report ("" when it must pass).
# Usage: check_includes_test.sh SOURCE_ROOT
set -euo pipefail
root=$(realpath "${1:-$(dirname "$0")/../..}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

make_tree() {
  rm -rf "$work/tree" && mkdir -p "$work/tree"/{docs,src/base,src/middle,src/top}
  cd "$work/tree"
  cat >docs/architecture.md <<'DOC'
<!-- layer graph: read by scripts/check-includes; keep the format -->
```
# layer   depends on
top       middle
middle    base
base      -
system-headers base
```
DOC
  cat >src/CMakeLists.txt <<'CMAKE'
zentrova_layer(fixture_base base Threads::Threads)
zentrova_layer(fixture_middle middle fixture_base)
add_subdirectory(top)
CMAKE
  printf 'add_library(fixture_top STATIC top.cpp)\ntarget_link_libraries(fixture_top PUBLIC fixture_middle)\n' \
    >src/top/CMakeLists.txt
  printf '#pragma once\n#include <unistd.h>\n' >src/base/base.h
  printf '#pragma once\n#include "base/base.h"\n' >src/middle/middle.h
  printf '#include "middle/middle.h"\n#include "base/base.h"\n' >src/top/top.cpp
}

while IFS='|' read -r change expected; do
  make_tree
  eval "$change"
  output=$("$root/scripts/check-includes" "$work/tree" 2>&1) && status=0 || status=$?
  if [ -z "$expected" ]; then
    [ "$status" = 0 ] || { echo "FAIL: '$change' was refused: $output" >&2; failures=$((failures + 1)); }
  elif [ "$status" = 0 ] || [[ "$output" != *"$expected"* ]]; then
    echo "FAIL: '$change' should report '$expected', got ($status): $output" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
true|
printf '#include "top/top.h"\n' >>src/middle/middle.h; touch src/top/top.h|layer 'middle' may not include layer 'top' (an upward include
printf '#include <unistd.h>\n' >>src/middle/middle.h|an operating system header in layer 'middle'
mkdir src/extra && touch src/extra/x.h|src/extra is in no layer of the graph
sed -i 's/ fixture_middle)$/ fixture_base)/' src/top/CMakeLists.txt|layer 'top': the layer graph of docs/architecture.md lets it include middle which src/**/CMakeLists.txt does not link
sed -i 's/^top       middle/top       base/' docs/architecture.md|layer 'top': src/**/CMakeLists.txt links it to middle which the layer graph
sed -i 's/fixture_middle middle fixture_base/fixture_middle middle ${dep}/' src/CMakeLists.txt; sed -i '1i set(dep fixture_base)' src/CMakeLists.txt|
sed -i 's/fixture_middle middle fixture_base/fixture_middle middle/' src/CMakeLists.txt|layer 'middle': the layer graph of docs/architecture.md lets it include base
printf 'zentrova_layer(fixture_extra extra fixture_base)\n' >>src/CMakeLists.txt|the library fixture_extra is in no layer
CASES
[ "$failures" = 0 ] || exit 1
echo "check_includes_test: passed"
