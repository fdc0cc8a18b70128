#!/bin/bash
# An SPRT comparison of two player libraries over a Slurm allocation: one
# arena rank per node, each playing on all its node's cores. Resubmitting the
# same job resumes its results file.
#   sbatch --export=ALL,PLAYER_A=/path/a.so,PLAYER_B=/path/b.so scripts/slurm/arena_compare.sbatch
# (run from the repository; the arena and the libraries must be on a file
# system every node sees).
#SBATCH --job-name=arena-compare
#SBATCH --nodes=4
#SBATCH --ntasks-per-node=1
#SBATCH --cpus-per-task=32
#SBATCH --time=04:00:00
#SBATCH --output=arena-compare-%j.out
#SBATCH --signal=B:TERM@120
set -euo pipefail

arena=${ARENA:-$SLURM_SUBMIT_DIR/build/native/arena/arena}
results=${RESULTS:-$SLURM_SUBMIT_DIR/arena-compare.jsonl}
: "${PLAYER_A:?the first library (PLAYER_A=path)}"
: "${PLAYER_B:?the second library (PLAYER_B=path)}"
# Elo bounds of the test: H0 "no better than ELO0", H1 "ELO1 better".
sprt=(--sprt "${ELO0:-0}" "${ELO1:-2}")

# A results file left by an earlier (timed out, cancelled) job is continued.
if [ -s "$results" ]; then
  output=(--resume "$results")
else
  output=(--results "$results")
fi

echo "arena compare on $SLURM_JOB_NUM_NODES nodes, $SLURM_CPUS_PER_TASK cores each: $PLAYER_A against $PLAYER_B"
# srun starts one rank per task through PMIx (Open MPI's launcher works too:
# mpirun --bind-to none "$arena" ...). Threads are not bound: each rank plays
# --jobs matches at once on its node's cores.
srun --mpi=pmix --cpu-bind=none \
  "$arena" compare "ai:$PLAYER_A" "ai:$PLAYER_B" "${sprt[@]}" \
  --jobs "$SLURM_CPUS_PER_TASK" "${output[@]}"
