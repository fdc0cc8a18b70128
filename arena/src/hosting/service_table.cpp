#include "hosting/service_table.h"

#include <array>

#include "hosting/service_slots.h"

namespace arena {
namespace {

thread_local PlayerPort* serving = nullptr;

PlayerPort* current_port() { return serving; }

// Written once before any library sees it; the libraries only read it.
std::array<ia_service, IA_SERVICE_TABLE_SIZE> table = ServiceSlots<PlayerPort, &current_port>::table();

}  // namespace

ia_service* service_table() { return table.data(); }

PlayerPort* serving_port() { return serving; }

ServingScope::ServingScope(PlayerPort& port) : previous_(serving) { serving = &port; }
ServingScope::~ServingScope() { serving = previous_; }

}  // namespace arena
