/*
 * Fills the page template's @@NAME@@ markers to make one self-contained HTML page. replay_page
 * copies the template up to each marker and puts in its place the escaped title, the style, the
 * content codes and script, or the match data as script-safe JSON. Any other name, or a marker
 * without its closing @@, throws logic_error. The title is built from the header's seed and seat
 * labels.
 */
#include "commands/replay/replay_page.h"

#include <stdexcept>
#include <string_view>

#include "commands/replay/replay_assets.h"

namespace arena::replay {
namespace {

// Works one character at a time, so nothing is escaped twice: "A&B<" gives "A&amp;B&lt;".
std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string page_title(const nlohmann::json& data) {
  const nlohmann::json& header = data["header"];
  std::string title = "Arena replay";
  // The seed is written as its JSON text, e.g. ", seed 42"; an absent seed leaves the part out.
  if (header.contains("seed")) title += ", seed " + header["seed"].dump();
  std::string seats;
  for (const nlohmann::json& seat : header["seats"]) {
    // Labels are joined with " vs ", e.g. "Arena replay, seed 42: bot vs lib".
    seats += (seats.empty() ? "" : " vs ") + seat["label"].get<std::string>();
  }
  return title + ": " + seats;
}

}  // namespace

std::string script_safe_json(const nlohmann::json& value) {
  // The replace handler writes invalid UTF-8 in strings as U+FFFD instead of throwing, so odd
  // bytes in labels or notes cannot stop the page.
  const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";  // only ever inside a JSON string, where the escape means the same
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string replay_page(const nlohmann::json& data) {
  const std::string_view page = assets::kPageTemplate;
  std::string out;
  // Room for the template and every asset plus some space for the title and data, to limit
  // regrowth.
  out.reserve(page.size() + assets::kStyle.size() + assets::kContentCodes.size() + assets::kScript.size() + 1024);
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = page.find("@@", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = page.find("@@", open + 2);
    if (close == std::string_view::npos) throw std::logic_error("replay.html: an unclosed @@ marker");
    out.append(page.substr(at, open - at));
    const std::string_view name = page.substr(open + 2, close - open - 2);
    if (name == "TITLE") {
      out += html_escaped(page_title(data));
    } else if (name == "STYLE") {
      out.append(assets::kStyle);
    } else if (name == "SCRIPT") {
      out.append(assets::kContentCodes);
      out.append(assets::kScript);
    } else if (name == "DATA") {
      out += script_safe_json(data);
    } else {
      throw std::logic_error("replay.html: unknown marker @@" + std::string(name) + "@@");
    }
    // Scanning resumes in the template after the closing @@, so text put in for a marker is never
    // searched for markers.
    at = close + 2;
  }
  out.append(page.substr(at));
  return out;
}

}  // namespace arena::replay
