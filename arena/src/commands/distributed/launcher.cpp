#include "commands/distributed/launcher.h"

#include <cstdlib>

namespace arena::distributed {

std::optional<std::string> mpi_launcher_variable() {
  // Open MPI's own, then the process-management interfaces Slurm's srun, MPICH
  // and Open MPI 5 set for every rank.
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"}) {
    if (std::getenv(name) != nullptr) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace arena::distributed
