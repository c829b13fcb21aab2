#!/usr/bin/env bash
# digits_measure.sh: times `vqroots --exact --digits D` beside MPSolve's
# program (`mpsolve -Ga -o D -j 1`, Debian's package mpsolve) on the files
# written by tools/digits_families.cpp, one line per polynomial and number of
# digits:
#
#   name digits vq_seconds vq_status mps_seconds mps_status
#
# The two programs run one after the other on the same polynomial (so that a
# change in the machine's load hits both alike), each with a time limit
# (seconds; "timeout" in place of a time past it).  Not part of CI.
#
#   tools/digits_measure.sh VQROOTS DIR LIMIT "30 100" [JOBS] [NAMES...]
#
# JOBS polynomials are measured at once (default 1; on a shared machine more
# than a few distort the times).
set -u
vq=$1 dir=$2 limit=$3 digits=$4 jobs=${5:-1}
shift 5 2>/dev/null || shift $#
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$dir"/*.txt; do names+=("$(basename "$f" .txt)"); done
fi

one() {
  local name=$1 d=$2 t0 t1 st vt ms mt out
  out=$(mktemp)
  t0=$(date +%s.%N)
  timeout "$limit" "$vq" --exact --digits "$d" --layout banner -f csv "$dir/$name.txt" >"$out" 2>/dev/null
  st=$?
  t1=$(date +%s.%N)
  if [ $st -eq 124 ]; then vt=timeout; vs=-; else
    vt=$(echo "$t1 - $t0" | bc); vs=$(tail -1 "$out" | awk -F, '{print $NF}'); fi
  t0=$(date +%s.%N)
  timeout "$limit" mpsolve -Ga -o "$d" -j 1 "$dir/$name.pol" >"$out" 2>/dev/null
  st=$?
  t1=$(date +%s.%N)
  if [ $st -eq 124 ]; then mt=timeout; ms=-; else
    mt=$(echo "$t1 - $t0" | bc); ms="rc$st:$(wc -l <"$out")zeros"; fi
  rm -f "$out"
  echo "$name $d $vt $vs $mt $ms"
}
export -f one
export vq dir limit
for n in "${names[@]}"; do for d in $digits; do echo "$n $d"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'one "$0" "$1"'
