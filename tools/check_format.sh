#!/usr/bin/env bash
# The format of the tree: every C++ source of src/, tests/ and bench/ as .clang-format gives it. The check
# needs Debian's clang-format 14 (other major versions format some constructs differently); where it is
# missing or of another major version, the check says so and passes.
set -u
cd "$(dirname "$0")/.."
want=14
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check_format: clang-format is not installed: the format check is skipped"
  exit 0
fi
major=$(clang-format --version | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
if [ "$major" != "$want" ]; then
  echo "check_format: clang-format ${major:-of unknown version} is not version $want: the format check is skipped"
  exit 0
fi
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 2>/dev/null ||
  find src tests bench -name '*.cpp' -o -name '*.h')
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check_format: run 'clang-format -i' on the files above"
  exit 1
fi
echo "check_format: ${#files[@]} files keep the format"
