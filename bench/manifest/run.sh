#!/usr/bin/env bash
# Benchmark: BuildLocalManifest under Wine against md5sum natively, over the same tree of about
# 2,000 files and 512 MiB. Both read from a warm page cache; each side runs RUNS times, alternating,
# and the median of md5sum's time divided by the median of ours is printed (1.0: as fast as
# md5sum on one core; ours hashes on every core, and the aim on two cores is 1.0 or better).
#
#   bench/manifest/run.sh [RUNS]      (after scripts/test or a build of build/x86_64)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
runs=${1:-5}
exe="$build/x86_64/bin/manifest_bench.exe"
[ -x "$exe" ] || { echo "build $exe first" >&2; exit 1; }

tree=$(mktemp -d "${TMPDIR:-/tmp}/manifest-bench.XXXXXX")
trap 'rm -rf "$tree"; stop_wineserver' EXIT

# 2,000 files from 4 KiB to about 1 MiB in 40 folders, 512 MiB in all, fixed seed.
python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20260514)
total, count = 512 * 1024 * 1024, 2000
weights = [rng.random() + 0.01 for _ in range(count)]
scale = total / sum(weights)
sizes = [max(4096, int(w * scale)) for w in weights]
sizes[-1] += total - sum(sizes)
block = rng.randbytes(1 << 20)
for i, size in enumerate(sizes):
    folder = os.path.join(root, "data%02d" % (i % 40))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%04d.bin" % i), "wb") as f:
        left, offset = size, i * 7919
        while left:
            piece = block[offset % len(block):][:left]
            f.write(piece)
            left -= len(piece)
            offset = 0
PY
echo "tree: $(find "$tree" -type f | wc -l) files, $(du -sm "$tree" | cut -f1) MiB"

start_wineserver
winpath="Z:${tree//\//\\}"
"$build/x86_64/wine-run" "$exe" "$winpath" 1 >/dev/null   # warm the cache and Wine

ours=() theirs=()
for _ in $(seq "$runs"); do
  ms=$("$build/x86_64/wine-run" "$exe" "$winpath" 1 | sed -n 's/^ms //p')
  ours+=("$ms")
  t0=$(date +%s%N)
  (cd "$tree" && find . -type f -print0 | xargs -0 md5sum >/dev/null)
  t1=$(date +%s%N)
  theirs+=("$(( (t1 - t0) / 1000000 ))")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
m_ours=$(median "${ours[@]}")
m_theirs=$(median "${theirs[@]}")
echo "BuildLocalManifest (Wine): ${ours[*]} ms, median $m_ours ms"
echo "md5sum (native):           ${theirs[*]} ms, median $m_theirs ms"
awk -v a="$m_theirs" -v b="$m_ours" 'BEGIN { printf "median ratio (md5sum time / ours): %.2f\n", a / b }'
