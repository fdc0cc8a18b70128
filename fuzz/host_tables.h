// The hostile host's two tables. Every entry of a used slot hands the call
// to the running session (serve_call); every other entry reports that the
// library called a slot it never uses. The second table has the entries
// that the input marks missing set to null. Each table has exactly
// IA_SERVICE_TABLE_SIZE entries, on the heap, so that a read past the last
// slot is an ASan report.
#pragma once

#include <cstdint>
#include <memory>

#include "answer_script.h"
#include "ia/host_api.h"

namespace ia_fuzz {

// Defined by the session: the answer to a call of `slot` through table
// `table` (0 first, 1 second), and the report of a call of an unused slot.
std::int32_t serve_call(int table, int slot, std::int32_t a, std::int32_t b);
[[noreturn]] void unused_slot_called(int table, int slot);

class HostTables {
 public:
  static constexpr int kNone = -1;

  explicit HostTables(const AnswerScript& script);

  ia_service* table(int id) const { return id == 0 ? first_.get() : second_.get(); }

  // The table the library was last handed (kNone: none, or null).
  void bind(int id) { bound_id_ = id; }
  int bound_id() const { return bound_id_; }
  ia_service* bound() const { return bound_id_ == kNone ? nullptr : table(bound_id_); }
  bool entry_present(int slot) const { return bound() != nullptr && bound()[slot] != nullptr; }

 private:
  std::unique_ptr<ia_service[]> first_{new ia_service[IA_SERVICE_TABLE_SIZE]};
  std::unique_ptr<ia_service[]> second_{new ia_service[IA_SERVICE_TABLE_SIZE]};
  int bound_id_ = kNone;
};

}  // namespace ia_fuzz
