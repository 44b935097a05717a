#!/usr/bin/env bash
# Prints how evenly pictures were shown, from a VEXO_CAPTURE_SCREEN folder's presents.tsv:
# each frame-to-frame interval (the PNG it ends at and milliseconds), then their count,
# mean, 95th percentile deviation from the mean and the longest gap.
#   bash scripts/present_intervals.sh [--summary] DIR
set -euo pipefail
export LC_ALL=C

summary_only=0
if [ "${1:-}" = "--summary" ]; then
  summary_only=1
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: present_intervals.sh [--summary] CAPTURE_DIR" >&2
  exit 2
fi
log="$1/presents.tsv"
if [ ! -r "$log" ]; then
  echo "present_intervals: cannot read $log" >&2
  exit 1
fi

intervals=$(awk -F'\t' 'NF >= 2 { if (n++) printf "%s\t%.3f\n", $1, $2 - last; last = $2 }' "$log")
if [ -z "$intervals" ]; then
  echo "present_intervals: $log lists fewer than two pictures" >&2
  exit 1
fi
[ "$summary_only" -eq 1 ] || printf '%s\n' "$intervals"

count=$(printf '%s\n' "$intervals" | wc -l)
mean=$(printf '%s\n' "$intervals" | awk -F'\t' '{ sum += $2 } END { printf "%.3f", sum / NR }')
# Nearest-rank 95th percentile of |interval - mean|. Every stage reads its input to the
# end: under pipefail a reader that stops early fails the pipeline (SIGPIPE).
p95=$(printf '%s\n' "$intervals" | awk -F'\t' -v mean="$mean" '{ d = $2 - mean; printf "%.3f\n", d < 0 ? -d : d }' |
  sort -g | awk -v n="$count" 'BEGIN { r = int(0.95 * n); if (r < 0.95 * n) ++r } NR == r { v = $0 } END { print v }')
# The longest interval; among equal ones the first name in order.
longest=$(printf '%s\n' "$intervals" |
  awk -F'\t' '!seen++ || $2 + 0 > best + 0 || ($2 + 0 == best + 0 && $1 < name) { best = $2; name = $1 }
              END { printf "%s\t%s\n", name, best }')
printf 'intervals\t%s\nmean_ms\t%s\np95_deviation_ms\t%s\nlongest_ms\t%s\t(%s)\n' \
  "$count" "$mean" "$p95" "${longest##*$'\t'}" "${longest%%$'\t'*}"
