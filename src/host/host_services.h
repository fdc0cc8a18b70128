// Typed access to the host's table of services. Each wrapper reads
// ptr_fonctions at the moment of the call (a second init_ptr_fonctions
// redirects every later call) and answers 0 without calling anything when
// the table or its entry is missing.
//
// The wrappers are inline: the refresh makes several host calls per cell,
// and an out-of-line wrapper would add a call and a return to each.
#pragma once

#include <cstdint>

#include "ia/host_api.h"

namespace ia::host {

inline bool table_bound() { return ptr_fonctions != nullptr; }

namespace detail {

inline ia_service entry(ia_slot slot) {
  ia_service* const table = ptr_fonctions;
  return table == nullptr ? nullptr : table[slot];
}

// The host's entries are stored as a generic function pointer; each is
// called through the shape of its slot, and a missing one answers 0.
template <typename Fn, typename... Args>
inline std::int32_t call(ia_slot slot, Args... args) {
  const auto fn = reinterpret_cast<Fn>(entry(slot));
  return fn == nullptr ? 0 : fn(args...);
}

}  // namespace detail

// One wrapper per service of the header's list, named as the service.
// NOLINTBEGIN(bugprone-macro-parentheses): args is a parenthesised argument list
#define IA_HOST_WRAPPER(slot, NAME, name, arity, args)                                              \
  inline std::int32_t name(IA_SERVICE_PARAMS(arity, args)) {                                        \
    return detail::call<IA_SERVICE_FN(arity)>(IA_SLOT_##NAME IA_PP_CAT(IA_HOST_ARGS_, arity) args); \
  }
#define IA_HOST_ARGS_0()
#define IA_HOST_ARGS_1(a) , a
#define IA_HOST_ARGS_2(a, b) , a, b
// NOLINTEND(bugprone-macro-parentheses)
IA_SERVICES(IA_HOST_WRAPPER)
#undef IA_HOST_WRAPPER
#undef IA_HOST_ARGS_0
#undef IA_HOST_ARGS_1
#undef IA_HOST_ARGS_2

}  // namespace ia::host
