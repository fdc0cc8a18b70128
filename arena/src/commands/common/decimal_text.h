// A number as text with a fixed count of decimals, for the results tables.
#pragma once

#include <cstdio>
#include <string>

namespace arena::app {

inline std::string fixed(double value, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace arena::app
