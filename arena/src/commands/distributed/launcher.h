// Whether this process was started by an MPI launcher (mpirun, srun), told by
// the variables the launchers set. No MPI header: the arena built without MPI
// uses it to refuse such a start instead of playing the run once per rank.
#pragma once

#include <optional>
#include <string>

namespace arena::distributed {

// The first launcher variable set (OMPI_COMM_WORLD_SIZE, PMIX_RANK, PMI_RANK,
// PMI_SIZE), or nothing.
std::optional<std::string> mpi_launcher_variable();

}  // namespace arena::distributed
