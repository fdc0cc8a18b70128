// No exception may cross into the host: every exported function runs its
// body through this barrier. Nothing in the library throws; a host callback
// written in C++ might.
#pragma once

#include <utility>

namespace ia {

template <class Result, class Body>
Result behind_barrier(Result fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return fallback;
  }
}

template <class Body>
void behind_barrier(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace ia
