/*
 * Decides whether to drop a bomb. It marks the own cell, and the blast cross that the player's
 * power would cover, as danger in the mirror, and dumps the board. It then draws up to 200 cells
 * near the player and keeps the first reachable one at danger 0 whose content is not refused. Only
 * when that refuge differs from the own cell does it drop the bomb, order the move and read the
 * position back. The marks stay in the mirror until the next refresh, so the escape that follows
 * in the turn counts them as danger.
 */
#include "board/blast_rays.h"
#include "board/board_dump.h"
#include "board/mirror.h"
#include "decisions/destination_search.h"
#include "decisions/moves.h"
#include "host/content_codes.h"
#include "host/exception_barrier.h"
#include "host/host_services.h"
#include "host/trace.h"
#include "host/world_state.h"

namespace ia {
namespace {

// The simulated blast writes this level; the planner only runs to cells
// that no danger reaches at all.
constexpr std::int32_t kSimulatedDanger = 1;

// The first accepted draw wins. The danger test ignores the chosen cell's level and takes only
// level 0, so no cell inside the simulated cross (level 1) or any real blast is chosen.
constexpr SearchRules kAttackRules{
    200,
    true,
    [](std::int32_t candidate, std::int32_t) { return candidate == 0; },
    [](std::int32_t code) { return !codes::is_refused_destination(code); },
};

// Level 1 goes on the own cell and on each ray step whose index i satisfies i < reach;
// walk_blast_cross decides where each ray stops.
void mark_simulated_blast(const Joueur& own) {
  cell(own.x, own.y).boom = kSimulatedDanger;
  trace::print("puissance : %d\n", own.puissance);
  const std::int32_t reach = blast_half_length(own.puissance);
  const Mirror mirror = Mirror::current();
  walk_blast_cross(
      mirror, own.x, own.y, [&](std::int64_t i) { return i < reach; },
      [&](Case& target, const BlastRay& ray) {
        target.boom = kSimulatedDanger;
        trace::line(ray.label);
      });
}

}  // namespace

std::int32_t plan_attack() {
  // With no bomb available, nothing is marked and the mirror keeps only real danger.
  if (host::peut_poser_bombe() == 0) return 0;
  Joueur* own = own_player_on_board();
  if (own == nullptr) return 0;
  const BoardCell own_cell{own->x, own->y};
  const std::int32_t moves = host::deplacements_restants();
  mark_simulated_blast(*own);
  dump_board();
  trace::line("mapping_termin\xE9");

  const BoardCell refuge = search_destination(kAttackRules, SamplingWindow(moves, *own), own_cell);
  // No refuge was found: returns 0 without dropping, but the simulated marks remain.
  if (refuge == own_cell) return 0;
  const auto x = static_cast<std::int32_t>(refuge.x);
  const auto y = static_cast<std::int32_t>(refuge.y);
  trace::print("found(%d,%d) = %d base[b][a].boom=%d\n", x, y, host::distance(x, y), cell(x, y).boom);

  // The drop comes before the move order. Both host answers only go to the trace, and 1 is
  // returned whatever they were.
  const std::int32_t dropped = host::poser_bombe();
  const std::int32_t moved = host::aller_xy(x, y);
  trace::print(" +- Attack : poser_bombe(%d,%d) == %d\n", own->x, own->y, dropped);
  trace::print(" +- Attack : aller_xy(%d,%d) == %d\n", x, y, moved);
  read_back_position(*own);
  return 1;
}

}  // namespace ia

int32_t simul_bombe() {
  return ia::behind_barrier<int32_t>(0, [] { return ia::ready_to_play() ? ia::plan_attack() : 0; });
}
