#!/usr/bin/env bash
# Applies the project's one code format: clang-format (.clang-format) to the
# C++ sources and Prettier (ui/.prettierrc.json) to the page's TypeScript,
# its tests and the host's page scripts. Run after `ui/build.sh` has
# installed the page's packages.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.hpp' | grep -v '^tests/fixtures/' | xargs clang-format -i
prettier=ui/node_modules/.bin/prettier
[[ -x $prettier ]] || { echo "tools/format.sh: $prettier is missing (run ui/build.sh first)" >&2; exit 1; }
git ls-files 'ui/src/*.ts' 'ui/src/*.tsx' 'ui/tests/*.mjs' 'bench/page/*.mjs' 'bench/windows/*.mjs' 'tests/windows/*.mjs' \
  'host/scripts/*.js' | \
  xargs "$prettier" --config ui/.prettierrc.json --write --log-level warn
