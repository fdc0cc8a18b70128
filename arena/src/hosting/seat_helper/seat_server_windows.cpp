#include "hosting/seat_helper/seat_service.h"

namespace arena::seat {

// Windows starts each seat's process itself (CreateProcess).
int run_seat_server(int, const std::filesystem::path&, bool) { return kBadCommandLine; }

}  // namespace arena::seat
