#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace ia_test {
namespace {
int countdown = -1;
int made = 0;
}  // namespace

void fail_nothrow_array_allocation(int n) {
  countdown = n;
  made = 0;
}

int nothrow_array_allocations() { return made; }

}  // namespace ia_test

// All array forms are replaced together, so that every delete[] frees what
// this new[] allocated.
void* operator new[](std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++ia_test::made;
  if (ia_test::countdown >= 0 && ia_test::countdown-- == 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
