// What the hosting code knows of the services, all of it derived from the
// public header's one list (IA_SERVICES): each service's slot and arity,
// which of them are queries (their answers can be copied ahead, see
// query_snapshot.h), and calling one on any object that answers the
// services under their own names (PlayerPort, the seat helper's ChildPort),
// by a slot known at compile time or at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "ia/host_api.h"
#include "rules/player_port.h"

// The argument names of a list entry as a call's arguments: (x, y) -> x, y.
#define ARENA_SERVICE_ARGS_0()
#define ARENA_SERVICE_ARGS_1(a) a
#define ARENA_SERVICE_ARGS_2(a, b) a, b
#define ARENA_SERVICE_ARGS(arity, args) IA_PP_CAT(ARENA_SERVICE_ARGS_, arity) args

namespace arena::services {

struct Service {
  int slot;
  int arity;  // 32-bit arguments: 0, 1 (a player) or 2 (a cell)
};

#define ARENA_SERVICE_ENTRY_(slot_, NAME, name, arity, args) Service{IA_SLOT_##NAME, arity},
inline constexpr Service kAll[] = {IA_SERVICES(ARENA_SERVICE_ENTRY_)};
#undef ARENA_SERVICE_ENTRY_

constexpr int arity_of(int slot) {
  for (const Service& s : kAll) {
    if (s.slot == slot) return s.arity;
  }
  return -1;
}

constexpr std::size_t query_count(int arity) {
  std::size_t n = 0;
  for (const Service& s : kAll) {
    if (s.arity == arity && !is_action(s.slot)) ++n;
  }
  return n;
}

// The queries of each arity, in list order.
template <int arity>
inline constexpr auto kQueries = [] {
  std::array<int, query_count(arity)> slots{};
  std::size_t n = 0;
  for (const Service& s : kAll) {
    if (s.arity == arity && !is_action(s.slot)) slots[n++] = s.slot;
  }
  return slots;
}();

// A query's place among the queries of its arity.
constexpr std::size_t query_index(int slot) {
  std::size_t index[3] = {0, 0, 0};
  for (const Service& s : kAll) {
    if (is_action(s.slot)) continue;
    if (s.slot == slot) return index[s.arity];
    ++index[s.arity];
  }
  return ~std::size_t{0};
}

// served.<name of the service at `slot`>(args...).
template <int slot, class Served, class... Args>
std::int32_t call(const Served& served, Args... args) {
#define ARENA_CALL_BRANCH_(slot_, NAME, name, arity, args_) \
  if constexpr (slot == IA_SLOT_##NAME) {                   \
    return served.name(args...);                            \
  } else
  IA_SERVICES(ARENA_CALL_BRANCH_) { static_assert(sizeof(Served) == 0, "no service has this slot"); }
#undef ARENA_CALL_BRANCH_
}

// The same with the slot known at run time; a service of fewer arguments
// ignores the rest. False for a slot no service has.
template <class Served>
bool call(const Served& served, int slot, std::int32_t a, std::int32_t b, std::int32_t& answer) {
  switch (slot) {
#define ARENA_CALL_WITH_0_ served
#define ARENA_CALL_WITH_1_ served, a
#define ARENA_CALL_WITH_2_ served, a, b
#define ARENA_CALL_CASE_(slot_, NAME, name, arity, args)                             \
  case IA_SLOT_##NAME:                                                               \
    answer = call<IA_SLOT_##NAME>(IA_PP_CAT(ARENA_CALL_WITH_, IA_PP_CAT(arity, _))); \
    return true;
    IA_SERVICES(ARENA_CALL_CASE_)
#undef ARENA_CALL_CASE_
#undef ARENA_CALL_WITH_0_
#undef ARENA_CALL_WITH_1_
#undef ARENA_CALL_WITH_2_
    default:
      return false;
  }
}

// fn(std::integral_constant<int, slot>{}, index) for each query of this
// arity, unrolled so that every call is direct.
template <int arity, class Fn>
void for_each_query(Fn&& fn) {
  [&]<std::size_t... i>(std::index_sequence<i...>) {
    (fn(
         std::integral_constant<int, kQueries<arity>[i]> {}, i),
     ...);
  }
  (std::make_index_sequence<kQueries<arity>.size()>{});
}

}  // namespace arena::services
