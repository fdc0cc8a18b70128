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
# The test: H0 "B - A = ELO0", H1 "B - A = ELO1" (Elo), 5 % error chances;
# MAX_MATCHES bounds the run when it does not decide.
sprt=(--sprt "elo0=${ELO0:-0},elo1=${ELO1:-2},alpha=0.05,beta=0.05" --max-matches "${MAX_MATCHES:-2000000}")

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
  --jobs "$SLURM_CPUS_PER_TASK" --progress "${output[@]}"
