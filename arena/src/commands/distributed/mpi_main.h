// The arena under mpirun: MPI started, the distributor set, then
// `tournament` or `compare` run on every rank. Rank 0 writes the files and
// prints; the other ranks' standard output is discarded.
#pragma once

namespace arena::distributed {

int mpi_main(int argc, char** argv);

}  // namespace arena::distributed
