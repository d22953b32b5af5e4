#!/usr/bin/env bash
# The whole batch of quorvex-batch against peer tools on the benchmark corpus, fit into
# 1024x768 at quality 80 with a Catmull-Rom (cubic) kernel, decoding at full size.
# Rounds are interleaved so that a slow moment of the machine hits every tool alike.
# Prints the median seconds, images per second and peak memory of each, with ratios to
# Quorvex.
#
# Usage: bench/peers.sh [CORPUS_DIR] [ROUNDS]   (defaults /tmp/qv-corpus, 5)
# QV_SUBSET=24mp limits the run to that sub-folder of the corpus (the 24 MP photos).
# The corpus comes from ../shared/corpus/make-corpus.sh. Installs the peers if missing.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
CORPUS=${1:-/tmp/qv-corpus}
ROUNDS=${2:-5}
BIN=$ROOT/build/bin
THREADS=$(nproc)

need=()
command -v gm >/dev/null || need+=(graphicsmagick)
command -v convert-im6.q16 >/dev/null || need+=(imagemagick)
command -v vips >/dev/null || need+=(libvips-tools)
pkg-config --exists vips 2>/dev/null || need+=(libvips-dev)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then apt-get install -y -qq "${need[@]}" >/dev/null; fi
[ -x "$BIN/quorvex-batch" ] && [ -x "$BIN/quorvex-bench" ] || { echo "build first: scripts/test" >&2; exit 1; }
[ -d "$CORPUS" ] || { echo "no corpus at $CORPUS: run ../shared/corpus/make-corpus.sh $CORPUS" >&2; exit 1; }
[ -n "${QV_SUBSET:-}" ] && CORPUS=$CORPUS/$QV_SUBSET

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# vips_resize in one process: a command per file would pay vips' start-up each time.
gcc -O2 "$HERE/vips_peer.c" -o "$WORK/vips_peer" $(pkg-config --cflags --libs vips)
mapfile -t FILES < <(cd "$CORPUS" && find . -name '*.jpg' | LC_ALL=C sort)
COUNT=${#FILES[@]}

# Scale factors for vips, from the same geometry as Quorvex's.
"$BIN/quorvex-batch" --fit 1024x768 --dry-run "$CORPUS" "$WORK/plan" >"$WORK/plan.tsv"

run_quorvex() { "$BIN/quorvex-batch" --fit 1024x768 --method bicubic-sharp --quality 80 --progress none "$CORPUS" "$1" >/dev/null; }
run_fast() { "$BIN/quorvex-batch" --fit 1024x768 --method bicubic-sharp --quality 80 --fast-decode --progress none "$CORPUS" "$1" >/dev/null; }
run_vipsone() { mkdir -p "$1"; VIPS_CONCURRENCY=$THREADS "$WORK/vips_peer" "$CORPUS" "$1" <"$WORK/plan.tsv"; }
run_thumb() {
  mkdir -p "$1"
  (cd "$CORPUS" && VIPS_CONCURRENCY=$THREADS vipsthumbnail --size 1024x768 -o "$1/%s.jpg[Q=80]" "${FILES[@]}")
}
run_floor() { "$BIN/quorvex-bench" io "$CORPUS" >/dev/null; }
run_gm() {
  (cd "$CORPUS" && OMP_NUM_THREADS=$THREADS gm mogrify -output-directory "$1" -create-directories \
     -filter Catrom -resize 1024x768 -quality 80 "${FILES[@]}")
}
run_im() {
  mkdir -p "$1"
  local f
  for f in "${FILES[@]}"; do
    MAGICK_THREAD_LIMIT=$THREADS convert-im6.q16 "$CORPUS/$f" -filter Catrom -resize 1024x768 -quality 80 "$1/$(basename "$f")"
  done
}
run_vips() {
  mkdir -p "$1"
  local rel w h nw nh out
  while IFS=$'\t' read -r rel w h nw nh out; do
    VIPS_CONCURRENCY=$THREADS vips resize "$CORPUS/$rel" "$1/$(basename "$rel")[Q=80]" \
      "$(awk -v a="$nw" -v b="$w" 'BEGIN { printf "%.9f", a / b }')" \
      --vscale "$(awk -v a="$nh" -v b="$h" 'BEGIN { printf "%.9f", a / b }')" --kernel cubic
  done <"$WORK/plan.tsv"
}

TOOLS=(quorvex floor vipsone fast thumb gm vips im)
[ -n "${QV_QUICK:-}" ] && TOOLS=(quorvex floor vipsone fast thumb)
declare -A LABEL=([quorvex]="quorvex-batch" [floor]="FreeImage decode+encode only" [gm]="GraphicsMagick mogrify"
                  [vips]="vips resize (a process per file)" [im]="ImageMagick convert"
                  [vipsone]="vips_resize, one process" [fast]="quorvex-batch --fast-decode"
                  [thumb]="vipsthumbnail (shrink-on-load)")
for round in $(seq 1 "$ROUNDS"); do
  for t in "${TOOLS[@]}"; do
    rm -rf "$WORK/out"
    /usr/bin/time -f "%e %M" -o "$WORK/time" bash -c "$(declare -f run_$t); $(declare -p FILES CORPUS BIN THREADS WORK); run_$t '$WORK/out'"
    echo "$(cat "$WORK/time")" >>"$WORK/$t.times"
  done
  echo "round $round done" >&2
done

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
q=$(cut -d' ' -f1 "$WORK/quorvex.times" | median)
printf '%-34s %10s %10s %12s %10s\n' tool "median s" "images/s" "peak MiB" "x Quorvex"
for t in "${TOOLS[@]}"; do
  s=$(cut -d' ' -f1 "$WORK/$t.times" | median)
  m=$(cut -d' ' -f2 "$WORK/$t.times" | sort -n | tail -1)
  awk -v n="${LABEL[$t]}" -v s="$s" -v m="$m" -v c="$COUNT" -v q="$q" \
    'BEGIN { printf "%-34s %10.2f %10.2f %12.0f %10.2f\n", n, s, c / s, m / 1024, s / q }'
done
