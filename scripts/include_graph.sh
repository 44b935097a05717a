#!/usr/bin/env bash
# Prints the include graph by library folder ("from -> to  count") and fails on an upward
# include: the folders' order, lowest first, is platform, decode, vexo, display/audio, app
# (resources/ is the player's own data and counts as app).
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case $1 in
    platform) echo 0 ;; decode) echo 1 ;; vexo) echo 2 ;; display | audio) echo 3 ;; app) echo 4 ;; *) echo "" ;;
  esac
}
status=0
edges=$(git ls-files 'app/*' 'resources/*' 'audio/*' 'display/*' 'vexo/*' 'decode/*' 'platform/*' |
  grep -E '\.(cpp|h)$' | xargs grep -H '^#include "[a-z_0-9]*/' |
  sed -E 's@^([a-z_0-9]+)/[^:]*:#include "([a-z_0-9]+)/.*@\1 \2@; s@resources@app@g' | sort | uniq -c)
while read -r count from to; do
  [ "$from" = "$to" ] && continue
  echo "$from -> $to  $count"
  f=$(rank "$from") t=$(rank "$to")
  if [ -z "$t" ] || [ "$t" -ge "$f" ]; then
    echo "  upward or sideways include: $from -> $to" >&2
    status=1
  fi
done <<<"$edges"
exit $status
