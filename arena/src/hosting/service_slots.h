// The slot layout of the library's service table, for any object that
// answers the services under their own names (PlayerPort in the arena, the
// seat helper's ChildPort), derived from the public header's list. The
// table's entries are plain functions without a context argument, so each
// asks `current()` for the object it serves; with none, every service
// answers 0.
#pragma once

#include <array>
#include <cstdint>

#include "ia/host_api.h"

namespace arena {

template <class Served, Served* (*current)()>
class ServiceSlots {
 public:
  static std::array<ia_service, IA_SERVICE_TABLE_SIZE> table() {
    std::array<ia_service, IA_SERVICE_TABLE_SIZE> t{};
    t.fill(entry(&unused_slot));
#define ARENA_SLOT_ENTRY_(slot_, NAME, name, arity, args) \
  t[IA_SLOT_##NAME] = entry(&IA_PP_CAT(serve, arity) < &Served::name >);
    IA_SERVICES(ARENA_SLOT_ENTRY_)
#undef ARENA_SLOT_ENTRY_
    return t;
  }

 private:
  using Query0 = std::int32_t (Served::*)() const;
  using Query1 = std::int32_t (Served::*)(std::int32_t) const;
  using Query2 = std::int32_t (Served::*)(std::int32_t, std::int32_t) const;

  template <Query0 method>
  static std::int32_t serve0() {
    const Served* s = current();
    return s == nullptr ? 0 : (s->*method)();
  }
  template <Query1 method>
  static std::int32_t serve1(std::int32_t a) {
    const Served* s = current();
    return s == nullptr ? 0 : (s->*method)(a);
  }
  template <Query2 method>
  static std::int32_t serve2(std::int32_t a, std::int32_t b) {
    const Served* s = current();
    return s == nullptr ? 0 : (s->*method)(a, b);
  }

  // Every slot the library does not use: any arguments, answer 0. Under the
  // default C calling convention the caller removes what it pushed, so one
  // function without parameters serves every shape.
  static std::int32_t unused_slot() { return 0; }

  template <class Fn>
  static ia_service entry(Fn fn) {
    return reinterpret_cast<ia_service>(fn);
  }
};

}  // namespace arena
