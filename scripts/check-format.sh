#!/usr/bin/env bash
# Checks that every C++ source and header in git is laid out as .clang-format
# says, with the one pinned formatter (clang-format 19, installed by
# scripts/setup.sh): lists the files that are not and fails.
#
#   scripts/check-format.sh         check
#   scripts/check-format.sh --fix   format those files in place
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-19
if ! command -v "$formatter" >/dev/null; then
  echo "$0: $formatter is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
# Test fixtures (templates, generated-code samples) keep their exact bytes.
list_files() { git ls-files -z -- '*.cpp' '*.h' ':!:tests/**/fixtures/**'; }

if [ "${1:-}" = --fix ]; then
  list_files | xargs -0 -r -n 25 -P "$(nproc)" "$formatter" --style=file -i
  exit 0
elif [ $# -ne 0 ]; then
  echo "usage: $0 [--fix]" >&2
  exit 2
fi

status=0
output=$(list_files | xargs -0 -r "$formatter" --style=file --dry-run -Werror 2>&1 >/dev/null) || status=$?
unformatted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$output" | sort -u)
if [ -n "$unformatted" ]; then
  echo "Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):"
  sed 's/^/  /' <<<"$unformatted"
  exit 1
elif [ "$status" -ne 0 ]; then
  echo "$output" >&2
  exit 1
fi
echo "All $(list_files | tr -cd '\0' | wc -c) C++ files are formatted."
