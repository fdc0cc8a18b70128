// Text that comes from outside the arena (a library's file name, a reason a
// library could shape) as the arena prints it: control characters escaped,
// so no such text can move the cursor, recolour the terminal or start a
// line that looks like the arena's own.
#pragma once

#include <string>
#include <string_view>

namespace arena {

// \n, \r and \t as such, other C0 controls, DEL, the C1 controls (U+0080 to
// U+009F) and bytes that are no UTF-8 as \xNN; everything else, valid UTF-8
// included, unchanged. Escaping twice changes nothing more.
std::string printable(std::string_view text);

}  // namespace arena
