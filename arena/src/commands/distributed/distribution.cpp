/*
 * Keeps one process-wide distributor and rank; until set_distributor runs, the distributor is
 * empty and the rank is 0, so the process is no worker.
 */
#include "commands/distributed/distribution.h"

#include <utility>

namespace arena::distributed {
namespace {

Distributor installed;
int this_rank = 0;

}  // namespace

void set_distributor(Distributor distributor, int rank) {
  installed = std::move(distributor);
  this_rank = rank;
}

const Distributor& distributor() { return installed; }

bool is_worker_rank() { return this_rank != 0; }

}  // namespace arena::distributed
