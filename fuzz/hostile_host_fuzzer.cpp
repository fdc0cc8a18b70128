// libFuzzer entry: each input is one game against the hostile host of
// hostile_session.h. A broken promise aborts with a message; ASan and UBSan
// catch what the library does outside its arrays or its arithmetic.
#include <cstddef>
#include <cstdint>

#include "hostile_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ia_fuzz::run_hostile_session(data, size);
  return 0;
}
