#!/usr/bin/env bash
# Formats every C++ source of the project with the repository's .clang-format (clang-format 14).
# With --check, changes nothing and fails, naming each file and line, where the format differs.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--check" ]; then
  git ls-files -z -- '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
else
  git ls-files -z -- '*.h' '*.cpp' | xargs -0 clang-format -i
fi
