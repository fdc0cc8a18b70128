// The self-contained replay page: the template with the style, the script
// and the match data inlined, so it opens without any network.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace arena::replay {

// `data` is read_match_log's result, with "traces" added (one entry per seat:
// null, or trace_by_round's result). It goes in a JSON script block.
std::string replay_page(const nlohmann::json& data);

// JSON text that can sit inside a <script> block: every '<' is written
// \u003c, so no "</script>" or "<!--" can appear in it.
std::string script_safe_json(const nlohmann::json& value);

}  // namespace arena::replay
