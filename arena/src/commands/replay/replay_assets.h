// The replay page's files (arena/replay/) and the content codes, embedded at
// build time by arena/replay/embed.cmake into a generated source.
#pragma once

#include <string_view>

namespace arena::replay::assets {

extern const std::string_view kPageTemplate;  // replay.html, with @@NAME@@ markers
extern const std::string_view kStyle;         // replay.css
extern const std::string_view kScript;        // replay.js
// "const CONTENT_CODES = { CASE_VIDE: 100, ... };", every entry of the
// public header's IA_CONTENT_CODES, for the page's script to read.
extern const std::string_view kContentCodes;

}  // namespace arena::replay::assets
