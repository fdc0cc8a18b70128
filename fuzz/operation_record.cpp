/*
 * Gives each entry point a printable name and the bitmask of host services it may call, and fills
 * one OperationRecord while that entry point runs. start must come first: it resets every counter
 * and answer and loads the mask that allows() tests. Each host call then goes through note_call,
 * and each answer the library receives goes through note_answer. Only the init answers and the two
 * turn counters are kept; other answers are dropped.
 */
#include "operation_record.h"

#include "ia/host_api.h"

namespace ia_fuzz {
namespace {

// init_ia may ask only for the five sizes whose answers note_answer stores in InitAnswers.
constexpr std::uint64_t kInitSlots = slot_bit(IA_SLOT_LARGEUR_CARTE) | slot_bit(IA_SLOT_HAUTEUR_CARTE) |
                                     slot_bit(IA_SLOT_NOMBRE_JOUEURS) | slot_bit(IA_SLOT_NOMBRE_TOURS) |
                                     slot_bit(IA_SLOT_MON_ID);
constexpr std::uint64_t kRefreshSlots = slot_bit(IA_SLOT_CONTENU_CASE) | slot_bit(IA_SLOT_PUISSANCE_BOMBE) |
                                        slot_bit(IA_SLOT_DELAI_BOMBE) | slot_bit(IA_SLOT_INFO_JOUEUR_B) |
                                        slot_bit(IA_SLOT_POSITION_X) | slot_bit(IA_SLOT_POSITION_Y) |
                                        slot_bit(IA_SLOT_INFO_JOUEUR_A) | slot_bit(IA_SLOT_PUISSANCE_JOUEUR);
// POSITION_X and POSITION_Y sit in both this set and kRefreshSlots; OR-ing the sets absorbs the
// overlap.
constexpr std::uint64_t kMoveSlots = slot_bit(IA_SLOT_DEPLACEMENTS_RESTANTS) | slot_bit(IA_SLOT_DISTANCE) |
                                     slot_bit(IA_SLOT_ALLER_XY) | slot_bit(IA_SLOT_POSITION_X) |
                                     slot_bit(IA_SLOT_POSITION_Y);
constexpr std::uint64_t kAttackSlots = kMoveSlots | slot_bit(IA_SLOT_PEUT_POSER_BOMBE) | slot_bit(IA_SLOT_POSER_BOMBE);
// tour may call anything parse_map or simul_bombe may, plus the two turn counters.
constexpr std::uint64_t kTourSlots =
    slot_bit(IA_SLOT_NOMBRE_JOUEURS_LICE) | slot_bit(IA_SLOT_TOUR_COURANT) | kRefreshSlots | kAttackSlots;

}  // namespace

const char* operation_name(Operation op) {
  switch (op) {
    case Operation::kBindFirstTable:
      return "init_ptr_fonctions(first table)";
    case Operation::kBindSecondTable:
      return "init_ptr_fonctions(second table)";
    case Operation::kBindNull:
      return "init_ptr_fonctions(nullptr)";
    case Operation::kInitIa:
      return "init_ia";
    case Operation::kTour:
      return "tour";
    case Operation::kParseMap:
      return "parse_map";
    case Operation::kDrawMap:
      return "draw_map";
    case Operation::kFuite:
      return "fuite";
    case Operation::kBonus:
      return "bonus";
    case Operation::kSimulBombe:
      return "simul_bombe";
    // kCount names no operation, so it gets "?" like any value outside the enum.
    case Operation::kCount:
      break;
  }
  return "?";
}

// The three binding entries and draw_map fall to default, so allows() is false for every slot
// while they run.
std::uint64_t allowed_slots(Operation op) {
  switch (op) {
    case Operation::kInitIa:
      return kInitSlots;
    case Operation::kTour:
      return kTourSlots;
    case Operation::kParseMap:
      return kRefreshSlots;
    case Operation::kFuite:
    case Operation::kBonus:
      return kMoveSlots;
    case Operation::kSimulBombe:
      return kAttackSlots;
    default:
      return 0;
  }
}

void OperationRecord::start(Operation op) {
  *this = OperationRecord{};
  name = operation_name(op);
  allowed = allowed_slots(op);
}

void OperationRecord::note_call(int slot) {
  ++calls;
  // A move or a drop is counted in calls as well.
  if (slot == IA_SLOT_ALLER_XY) ++moves;
  if (slot == IA_SLOT_POSER_BOMBE) ++drops;
}

void OperationRecord::note_answer(int slot, std::int32_t answer) {
  switch (slot) {
    case IA_SLOT_LARGEUR_CARTE:
      init.width = answer;
      break;
    case IA_SLOT_HAUTEUR_CARTE:
      init.height = answer;
      break;
    case IA_SLOT_NOMBRE_JOUEURS:
      init.players = answer;
      break;
    case IA_SLOT_NOMBRE_TOURS:
      init.turns = answer;
      break;
    case IA_SLOT_MON_ID:
      init.id = answer;
      break;
    case IA_SLOT_NOMBRE_JOUEURS_LICE:
      // The flag records that an answer came, since 0 is also a valid answer.
      lice_answered = true;
      lice = answer;
      break;
    case IA_SLOT_TOUR_COURANT:
      turn_answered = true;
      turn = answer;
      break;
    default:
      break;
  }
}

}  // namespace ia_fuzz
