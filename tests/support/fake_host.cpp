#include "support/fake_host.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "host/service_catalog.h"

namespace ia_test {
namespace {

// Table entries are plain function pointers with no context argument, so the host behind them is
// found here, by the index baked into each entry's template arguments.
constexpr int kInstances = 2;
FakeHost* instances[kInstances] = {};

// One forwarder per arity; a call arriving while no host holds this instance answers 0 and is not
// logged.
template <int Host, int Slot>
std::int32_t serve0() {
  return instances[Host] == nullptr ? 0 : instances[Host]->serve(Slot, {});
}
template <int Host, int Slot>
std::int32_t serve1(std::int32_t a) {
  return instances[Host] == nullptr ? 0 : instances[Host]->serve(Slot, {a});
}
template <int Host, int Slot>
std::int32_t serve2(std::int32_t a, std::int32_t b) {
  return instances[Host] == nullptr ? 0 : instances[Host]->serve(Slot, {a, b});
}

// An entry is stored as the table's generic function type, like a real host
// stores it; the player casts it back to the shape of its slot.
template <int Host, int Slot>
ia_service entry() {
  // The service's arity picks the forwarder whose signature matches the shape the player casts the
  // entry back to.
  if constexpr (ia::services::arity(Slot) == 2) {
    return reinterpret_cast<ia_service>(&serve2<Host, Slot>);
  } else if constexpr (ia::services::arity(Slot) == 1) {
    return reinterpret_cast<ia_service>(&serve1<Host, Slot>);
  } else {
    return reinterpret_cast<ia_service>(&serve0<Host, Slot>);
  }
}

// Expands over the indices 0 to IA_SERVICE_TABLE_SIZE - 1, so entry i serves slot i.
template <int Host, std::size_t... Slots>
std::vector<ia_service> make_table(std::index_sequence<Slots...>) {
  return {entry<Host, static_cast<int>(Slots)>()...};
}

std::vector<ia_service> table_for(int instance) {
  using Slots = std::make_index_sequence<IA_SERVICE_TABLE_SIZE>;
  return instance == 0 ? make_table<0>(Slots{}) : make_table<1>(Slots{});
}

// Takes the first free instance; a third live host throws, because only two sets of forwarders
// exist.
int claim_instance(FakeHost* host) {
  for (int i = 0; i < kInstances; ++i) {
    if (instances[i] == nullptr) {
      instances[i] = host;
      return i;
    }
  }
  throw std::logic_error("FakeHost: at most two hosts at once");
}

}  // namespace

std::string HostCall::text() const {
  std::string out = service + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i != 0) out += ",";
    out += std::to_string(args[i]);
  }
  return out + ")";
}

// Hands out the queued values in order, then the `then_` value forever: a sequence of {1, 0} then
// 1 answers 1, 0, 1, 1, and so on.
std::int32_t AnswerSequence::next() {
  if (queued_.empty()) return then_;
  const std::int32_t value = queued_.front();
  queued_.pop_front();
  return value;
}

// A slot with no catalog name is logged as "unused_slot_" plus its number, so stray calls still
// show in the log.
std::string service_name(int slot) {
  const char* name = ia::services::name(slot);
  return name != nullptr ? name : "unused_slot_" + std::to_string(slot);
}

// By default the distance service answers the Manhattan distance from the host's own player.
FakeHost::FakeHost() : instance_(claim_instance(this)), table_(table_for(instance_)) {
  distance = [this](std::int32_t x, std::int32_t y) { return manhattan_from_own(x, y); };
}

// Frees the instance, so entries of this table still held by the player answer 0 from now on.
FakeHost::~FakeHost() { instances[instance_] = nullptr; }

// Overwrites both the cell's code and any bomb already placed on that cell.
void FakeHost::place_bomb(std::int32_t x, std::int32_t y, std::int32_t delay, AnswerSequence power, std::int32_t code) {
  codes[{x, y}] = code;
  bombs[{x, y}] = FakeBomb{delay, std::move(power)};
}

void FakeHost::set_game(std::int32_t hauteur, std::int32_t largeur, std::int32_t count, std::int32_t own_id) {
  hauteur_carte = hauteur;
  largeur_carte = largeur;
  nombre_joueurs = count;
  mon_id = own_id;
  // A zero or negative count leaves no players, so every player query answers 0.
  players.assign(count > 0 ? static_cast<std::size_t>(count) : 0, FakePlayer{});
}

std::vector<std::string> FakeHost::call_log() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const HostCall& call : calls_) out.push_back(call.text());
  return out;
}

int FakeHost::count(const std::string& service) const {
  int n = 0;
  for (const HostCall& call : calls_) n += call.service == service ? 1 : 0;
  return n;
}

// The entry is reached again by index rather than by reference, because on_call may change the
// log. The answer is computed after the hook, so a hook may change the state that answer() reads.
std::int32_t FakeHost::serve(int slot, const std::vector<std::int32_t>& args) {
  calls_.push_back(HostCall{service_name(slot), args});
  const std::size_t index = calls_.size() - 1;
  if (on_call) on_call(calls_[index]);
  const std::int32_t result = answer(slot, args);
  if (index < calls_.size()) calls_[index].answer = result;  // on_call may have cleared the log
  return result;
}

FakePlayer* FakeHost::player(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= players.size()) return nullptr;
  return &players[static_cast<std::size_t>(index)];
}

// Works in 64 bits so that extreme coordinates cannot overflow; an own id that names no player
// gives 0. For example, with the own player at (4, 6), the cell (0, 0) is 10 away.
std::int32_t FakeHost::manhattan_from_own(std::int32_t x, std::int32_t y) const {
  if (mon_id < 0 || static_cast<std::size_t>(mon_id) >= players.size()) return 0;
  const FakePlayer& own = players[static_cast<std::size_t>(mon_id)];
  const std::int64_t dx = std::int64_t{x} - own.x;
  const std::int64_t dy = std::int64_t{y} - own.y;
  return static_cast<std::int32_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
}

std::int32_t FakeHost::answer(int slot, const std::vector<std::int32_t>& args) {
  // An argument the call did not pass reads as 0.
  const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : 0; };
  const auto bomb = [&]() -> FakeBomb* {
    auto it = bombs.find({arg(0), arg(1)});
    return it == bombs.end() ? nullptr : &it->second;
  };
  const auto player_field = [&](std::int32_t FakePlayer::*field) {
    FakePlayer* p = player(arg(0));
    return p == nullptr ? 0 : p->*field;
  };
  switch (slot) {
    case IA_SLOT_CONTENU_CASE: {
      auto it = codes.find({arg(0), arg(1)});
      // A cell with no code set answers default_code.
      return it == codes.end() ? default_code : it->second;
    }
    case IA_SLOT_ALLER_XY:
      if (aller_xy_moves_player) {
        // The own player moves only when mon_id names an existing player.
        if (FakePlayer* own = player(mon_id)) {
          own->x = arg(0);
          own->y = arg(1);
        }
      }
      return aller_xy_result;
    case IA_SLOT_DISTANCE:
      return distance ? distance(arg(0), arg(1)) : 0;
    case IA_SLOT_PUISSANCE_BOMBE: {
      FakeBomb* b = bomb();
      // Each query of a bomb's power takes the next value of its sequence.
      return b == nullptr ? 0 : b->power.next();
    }
    case IA_SLOT_DELAI_BOMBE: {
      FakeBomb* b = bomb();
      return b == nullptr ? 0 : b->delay;
    }
    case IA_SLOT_PEUT_POSER_BOMBE:
      return peut_poser_bombe.next();
    case IA_SLOT_POSER_BOMBE:
      return poser_bombe_result;
    case IA_SLOT_MON_ID:
      return mon_id;
    case IA_SLOT_NOMBRE_JOUEURS:
      return nombre_joueurs;
    case IA_SLOT_NOMBRE_JOUEURS_LICE:
      return nombre_joueurs_lice;
    case IA_SLOT_NOMBRE_TOURS:
      return nombre_tours;
    case IA_SLOT_TOUR_COURANT:
      return tour_courant;
    case IA_SLOT_LARGEUR_CARTE:
      return largeur_carte;
    case IA_SLOT_HAUTEUR_CARTE:
      return hauteur_carte;
    case IA_SLOT_DEPLACEMENTS_RESTANTS:
      return deplacements_restants.next();
    case IA_SLOT_POSITION_X:
      return player_field(&FakePlayer::x);
    case IA_SLOT_POSITION_Y:
      return player_field(&FakePlayer::y);
    case IA_SLOT_PUISSANCE_JOUEUR:
      return player_field(&FakePlayer::power);
    case IA_SLOT_INFO_JOUEUR_A:
      return player_field(&FakePlayer::info_a);
    case IA_SLOT_INFO_JOUEUR_B:
      return player_field(&FakePlayer::info_b);
    default:
      // A service this host does not model answers 0; a slot outside the
      // list must never be called.
      if (!ia::services::is_used(slot)) ++faults_;
      return 0;
  }
}

}  // namespace ia_test
