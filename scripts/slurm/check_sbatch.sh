#!/usr/bin/env bash
# Checks batch scripts without a Slurm installation: bash's own syntax check,
# then the #SBATCH lines. sbatch reads them only above the first command and
# silently ignores a misspelt or misplaced one, so each must be a long option
# (`#SBATCH --name=value` or `#SBATCH --name value`, no space after #) or a
# short one (`#SBATCH -N 4`), in the leading comment block.
#   bash scripts/slurm/check_sbatch.sh [FILE...]   (default: scripts/slurm/*.sbatch)
set -uo pipefail
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$(dirname "$0")"/*.sbatch)
failed=0
for file in "${files[@]}"; do
  if ! bash -n "$file"; then
    echo "$file: bash syntax error" >&2
    failed=1
    continue
  fi
  if [ "$(head -n 1 "$file")" != "#!/bin/bash" ] && [ "$(head -n 1 "$file")" != "#!/usr/bin/env bash" ]; then
    echo "$file:1: the first line must name bash (sbatch runs it with its #! line)" >&2
    failed=1
  fi
  commands_started=0
  directives=0
  line_number=0
  while IFS= read -r line || [ -n "$line" ]; do
    line_number=$((line_number + 1))
    case "$line" in
      '#SBATCH'*)
        directives=$((directives + 1))
        if [ $commands_started = 1 ]; then
          echo "$file:$line_number: #SBATCH after the first command is ignored by sbatch: $line" >&2
          failed=1
        elif ! [[ "$line" =~ ^#SBATCH\ (--[a-z][a-z0-9-]*(=[^[:space:]]+|\ [^-[:space:]][^[:space:]]*)?|-[A-Za-z]\ [^[:space:]]+)(\ +#.*)?$ ]]; then
          echo "$file:$line_number: not an option sbatch reads: $line" >&2
          failed=1
        fi
        ;;
      '# SBATCH'* | '#sbatch'* | '#  SBATCH'*)
        echo "$file:$line_number: looks like a directive but sbatch ignores it: $line" >&2
        failed=1
        ;;
      '' | '#'*) ;;
      *) commands_started=1 ;;
    esac
  done < "$file"
  if [ $directives = 0 ]; then
    echo "$file: no #SBATCH line" >&2
    failed=1
  fi
done
[ $failed = 0 ] && echo "batch scripts checked: ${files[*]}"
exit $failed
