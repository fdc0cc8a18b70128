/*
 * Builds the hostile host's two tables out of template functions, one per table and slot. The
 * table number T and slot S are baked into each instance, so serve_call learns which table the
 * library called through without any state. A slot outside the catalog gets an entry that reports
 * and does not return. Once both tables are filled, the second table's entries that the script
 * marks missing are set to null.
 */
#include "host_tables.h"

#include <utility>

#include "host/service_catalog.h"

namespace ia_fuzz {
namespace {

template <int T, int S>
std::int32_t entry0() {
  return serve_call(T, S, 0, 0);
}
template <int T, int S>
std::int32_t entry1(std::int32_t a) {
  return serve_call(T, S, a, 0);
}
template <int T, int S>
std::int32_t entry2(std::int32_t a, std::int32_t b) {
  return serve_call(T, S, a, b);
}
template <int T, int S>
[[noreturn]] std::int32_t unused_entry() {
  unused_slot_called(T, S);
}

template <int T, int S>
ia_service entry() {
  if constexpr (!ia::services::is_used(S)) {
    return reinterpret_cast<ia_service>(&unused_entry<T, S>);
  } else if constexpr (slot_arity(S) == 0) {
    return reinterpret_cast<ia_service>(&entry0<T, S>);
  } else if constexpr (slot_arity(S) == 1) {
    return reinterpret_cast<ia_service>(&entry1<T, S>);
  } else {
    return reinterpret_cast<ia_service>(&entry2<T, S>);
  }
}

template <int T, std::size_t... S>
void fill_table(ia_service* table, std::index_sequence<S...>) {
  ((table[S] = entry<T, static_cast<int>(S)>()), ...);
}

}  // namespace

HostTables::HostTables(const AnswerScript& script) {
  // The index sequence covers every slot from 0 to IA_SERVICE_TABLE_SIZE - 1, so every entry of
  // the table gets written.
  fill_table<0>(first_.get(), std::make_index_sequence<IA_SERVICE_TABLE_SIZE>{});
  fill_table<1>(second_.get(), std::make_index_sequence<IA_SERVICE_TABLE_SIZE>{});
  for (int slot : kUsedSlots) {
    if (script.missing_from_second(slot)) second_[static_cast<std::size_t>(slot)] = nullptr;
  }
}

}  // namespace ia_fuzz
