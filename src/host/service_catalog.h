// What hosts written for this project (the test, fuzz and bench hosts) read
// from the header's one list of services, so that none of them lists the
// services again: each slot's name and arity, whether the library uses it,
// and a way to fill a table from answer functions named as the services.
// Header only, on top of the public header: a host that loads the built
// library by file name can use it too.
#pragma once

#include <array>
#include <cstdint>

#include "ia/host_api.h"

namespace ia::services {

struct Service {
  int slot;
  const char* name;
  int arity;
};

#define IA_CATALOG_SERVICE_(slot, NAME, name, arity, args) Service{slot, #name, arity},
inline constexpr Service kServices[] = {IA_SERVICES(IA_CATALOG_SERVICE_)};
#undef IA_CATALOG_SERVICE_

inline constexpr int kServiceCount = static_cast<int>(sizeof kServices / sizeof kServices[0]);
static_assert(kServiceCount == IA_USED_SLOT_COUNT);

// The used slots in the list's order.
inline constexpr std::array<int, kServiceCount> kUsedSlots = [] {
  std::array<int, kServiceCount> slots{};
  for (int i = 0; i < kServiceCount; ++i) slots[static_cast<std::size_t>(i)] = kServices[i].slot;
  return slots;
}();

// The index in kServices of a slot's service, or -1 for a slot the library
// never calls. (An index rather than a pointer: g++ does not fold pointer
// tests in constant expressions under UBSan.)
constexpr int index_of(int slot) {
  for (int i = 0; i < kServiceCount; ++i) {
    if (kServices[i].slot == slot) return i;
  }
  return -1;
}

constexpr bool is_used(int slot) { return index_of(slot) >= 0; }

// Number of int arguments of a used slot's entry; -1 for an unused slot.
constexpr int arity(int slot) {
  const int i = index_of(slot);
  return i < 0 ? -1 : kServices[i].arity;
}

// The service's own name, or nullptr for an unused slot.
constexpr const char* name(int slot) {
  const int i = index_of(slot);
  return i < 0 ? nullptr : kServices[i].name;
}

// Answers for the services a host does not model: 0, whatever the
// arguments. A host puts its answer functions, named as the services, in
// a namespace that says `using namespace ia::services::zero_answers;`:
// qualified lookup finds the host's own answer first, and falls back to
// these only for a service the host does not define (a slot just added to
// the list, for instance).
namespace zero_answers {
inline std::int32_t zero0() { return 0; }
inline std::int32_t zero1(std::int32_t) { return 0; }
inline std::int32_t zero2(std::int32_t, std::int32_t) { return 0; }
// NOLINTBEGIN(bugprone-macro-parentheses): name is the declared variable
#define IA_CATALOG_ZERO_ANSWER_(slot, NAME, name, arity, args) \
  inline constexpr IA_SERVICE_FN(arity) name = &IA_PP_CAT(zero, arity);
// NOLINTEND(bugprone-macro-parentheses)
IA_SERVICES(IA_CATALOG_ZERO_ANSWER_)
#undef IA_CATALOG_ZERO_ANSWER_
}  // namespace zero_answers

}  // namespace ia::services

// Stores in `table` (IA_SERVICE_TABLE_SIZE entries) the answer of every used
// slot, taken from the function of the service's name in `answer_namespace`,
// cast to the table's generic entry type. Other slots are left as they are.
#define IA_FILL_SERVICE_TABLE(table, answer_namespace) \
  do {                                                 \
    namespace ia_answers_ = answer_namespace;          \
    ia_service* const ia_table_ = (table);             \
    IA_SERVICES(IA_FILL_SERVICE_ENTRY_)                \
  } while (0)
#define IA_FILL_SERVICE_ENTRY_(slot, NAME, name, arity, args) \
  ia_table_[slot] = reinterpret_cast<ia_service>(static_cast<IA_SERVICE_FN(arity)>(ia_answers_::name));
