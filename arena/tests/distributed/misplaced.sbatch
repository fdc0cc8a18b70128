#!/bin/bash
# Directives sbatch would silently ignore; check_sbatch.sh must refuse this.
#SBATCH --nodes=2
# SBATCH --time=01:00:00
echo "the first command"
#SBATCH --ntasks-per-node=1
