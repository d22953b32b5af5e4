#!/bin/bash
# Resizes a large tree as a Slurm array job: each array task runs one shard of
# quorvex-batch, so the tasks together cover every image exactly once. INPUT_DIR and
# OUTPUT_DIR must be on a file system that every node sees at the same path.
#
#   sbatch --array=0-15 quorvex-slurm.sh INPUT_DIR OUTPUT_DIR --width 1600 [options...]
#
# The array must be a plain range (no step); its size is the number of shards. Options go to
# quorvex-batch as given (not --shard, which the script sets). A task ends with
# quorvex-batch's exit status: 1 when some images were skipped (see its log).
#SBATCH --job-name=quorvex
#SBATCH --cpus-per-task=4
#SBATCH --mem-per-cpu=1G
#SBATCH --time=02:00:00
#SBATCH --output=quorvex-%A_%a.log
set -euo pipefail

if [ $# -lt 3 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_MIN:-}" ] ||
  [ -z "${SLURM_ARRAY_TASK_MAX:-}" ]; then
  echo "usage: sbatch --array=0-N quorvex-slurm.sh INPUT_DIR OUTPUT_DIR OPTIONS..." >&2
  exit 2
fi
input=$1
output=$2
shift 2

shard=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN))
shards=$((SLURM_ARRAY_TASK_MAX - SLURM_ARRAY_TASK_MIN + 1))
# As many resampling threads as the task has cores, unless the options say otherwise.
threads=(--threads "${SLURM_CPUS_PER_TASK:-1}")
for option in "$@"; do
  case $option in --threads | --threads=*) threads=() ;; esac
done
# The log is a file, so progress comes as one line per image.
exec quorvex-batch --shard "$shard/$shards" "${threads[@]}" "$@" -- "$input" "$output"
