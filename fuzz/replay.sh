#!/bin/sh
# Runs every input file in the given folders once through a fuzz target:
#   fuzz/replay.sh FUZZ_BINARY FOLDER...
# Hidden files (such as .keep) are skipped. Fails when any input crashes,
# leaks, trips a sanitizer or hangs.
set -eu
binary=$1
shift
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for folder in "$@"; do
  [ -d "$folder" ] && find "$folder" -type f ! -name '.*' | sort >> "$list"
done
count=$(wc -l < "$list")
if [ "$count" -eq 0 ]; then
  echo "no inputs in $*"
  exit 0
fi
echo "replaying $count inputs through $(basename "$binary")"
# Given files rather than folders, libFuzzer runs each once and does not fuzz.
# The inputs go in batches so that the command line stays short.
xargs -d '\n' -n 200 "$binary" -timeout=20 -rss_limit_mb=4096 < "$list" > /dev/null 2>"$list.log" || {
  cat "$list.log" >&2
  rm -f "$list.log"
  exit 1
}
rm -f "$list.log"
echo "all $count inputs ran cleanly"
