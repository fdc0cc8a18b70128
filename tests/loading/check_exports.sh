#!/usr/bin/env bash
# Compares the dynamic export table of the built library with the 18 names a
# host relies on, and for the Windows DLL checks that it imports only
# Windows system DLLs (its C++ runtime is linked in statically).
# Usage: check_exports.sh so|dll <library file> [objdump]
set -euo pipefail
kind=$1 library=$2 objdump=${3:-objdump}

expected="HAUTEUR ID LARGEUR NB_JOUEURS NB_JOUEURS_LICE NB_TOURS PLAYERS TOUR
_Z11simul_bombev _Z5bonusv _Z5fuitev _Z8draw_mapv _Z9parse_mapv
init_ia init_ptr_fonctions map ptr_fonctions tour"
expected=$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | LC_ALL=C sort)

case $kind in
  so)
    actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | LC_ALL=C sort)
    ;;
  dll)
    dump=$("$objdump" -p "$library")
    # The name table follows the "[Ordinal/Name Pointer] Table" heading.
    actual=$(awk '/\[Ordinal\/Name Pointer\] Table|\[Name Pointer\/Ordinal\] Table/ {on=1; next}
                  on && /^[[:space:]]*\[ *[0-9]+\]/ {print $NF; next}
                  on && NF == 0 {on=0}' <<<"$dump" | LC_ALL=C sort)
    imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump" | sort -u)
    allowed="KERNEL32.dll msvcrt.dll"
    for dll in $imports; do
      if ! grep -qiw -- "$dll" <<<"$allowed"; then
        echo "FAIL: $library imports $dll, which is not a Windows system DLL"
        exit 1
      fi
    done
    echo "imports: $(tr '\n' ' ' <<<"$imports")"
    ;;
  *) echo "usage: $0 so|dll <library> [objdump]"; exit 2 ;;
esac

if [ "$actual" != "$expected" ]; then
  echo "FAIL: export table of $library differs from the 18 names"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "exports: the 18 names, nothing else"
