// The test program's own array allocator (operator new[] and delete[] on
// malloc and free), whose nothrow form can be told to fail: the player
// builds its world with nothrow arrays only.
#pragma once

namespace ia_test {

// The nothrow array allocation of rank `n` from now on (0 = the next one)
// returns null, once; any later one succeeds.
void fail_nothrow_array_allocation(int n);

// Nothrow array allocations made since the last call to the function above.
int nothrow_array_allocations();

}  // namespace ia_test
