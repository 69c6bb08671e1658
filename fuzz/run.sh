#!/bin/sh
# Fuzzes each target for a number of seconds, all targets at once:
#   fuzz/run.sh [--fresh] BUILD_DIR SECONDS [TARGET...]
# BUILD_DIR is a build configured with -DTAVREL_FUZZ=ON (clang). Each target
# starts from its seed corpus (fuzz/corpus/TARGET) and its kept regressions
# (fuzz/regressions/TARGET); the inputs it finds interesting go to
# BUILD_DIR/fuzz/work/TARGET, so the checked-in corpus only changes by hand.
# A crash, leak, sanitizer report or hang is written to
# BUILD_DIR/fuzz/artifacts/TARGET/ and makes the script fail; copy such an
# input into fuzz/regressions/TARGET/ once the bug is understood.
# --fresh starts from the seeds and regressions alone, in a scratch folder
# removed afterwards (for the short runs of make test, which should not
# spend their time replaying a grown corpus).
set -u
fresh=
if [ "${1:-}" = --fresh ]; then
  fresh=1
  shift
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [--fresh] BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
# Without targets named, every target the build made (listed by CMake).
targets=${*:-$(cat "$build/fuzz/targets.txt")}

# Runs of a minute or more use several worker processes per target
# (libFuzzer's fork mode), the machine's cores shared among the targets;
# FUZZ_JOBS overrides the number of workers per target.
count=$(echo $targets | wc -w)
cores=$(nproc 2>/dev/null || echo 1)
jobs=${FUZZ_JOBS:-$(( cores / count > 1 ? cores / count : 1 ))}
[ "$seconds" -lt 60 ] && [ -z "${FUZZ_JOBS:-}" ] && jobs=1
fork=
[ "$jobs" -gt 1 ] && fork="-fork=$jobs"

# -timeout: fuzz_script ends every run after 0.3 s of wall time itself (and
# a stuck engine after 5 s more); 3 s lets the fuzzer report a true hang
# first.
scratch=
if [ -n "$fresh" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
fi

pids=
for t in $targets; do
  binary=$build/fuzz/$t
  if [ ! -x "$binary" ]; then
    echo "$binary is missing: build $build first" >&2
    exit 2
  fi
  work=$build/fuzz/work/$t
  [ -n "$scratch" ] && work=$scratch/$t
  mkdir -p "$work" "$build/fuzz/artifacts/$t" "$build/fuzz/logs"
  "$binary" $fork -max_total_time="$seconds" -timeout=3 -rss_limit_mb=4096 -max_len=4096 \
    -dict="$build/fuzz/$t.dict" -artifact_prefix="$build/fuzz/artifacts/$t/" -print_final_stats=1 \
    "$work" "$here/corpus/$t" "$here/regressions/$t" \
    > "$build/fuzz/logs/$t${fresh:+-fresh}.log" 2>&1 &
  pids="$pids $!:$t"
done

status=0
for entry in $pids; do
  pid=${entry%%:*}
  t=${entry#*:}
  log=$build/fuzz/logs/$t${fresh:+-fresh}.log
  if wait "$pid"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p; s/^#\([0-9]*\):.*/\1/p' "$log" | tail -n 1)
    echo "$t: clean, ${runs:-?} runs in ${seconds}s"
  else
    status=1
    echo "$t: FINDING (log: $log)"
    grep -E 'ERROR|SUMMARY|Test unit written|==[0-9]+==' "$log" | head -20
  fi
done
exit $status
