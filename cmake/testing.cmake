# How test programs are registered with CTest.
#
# Natively every GoogleTest case becomes its own CTest test. Under wine, the
# 32-bit Windows programs may run through user-mode emulation, where starting
# a wine process costs close to a minute of CPU; there each test program runs
# once as a single CTest test, and a fixture boots the wine prefix first
# with its standard streams detached (wine's helper processes would otherwise
# keep ctest's pipes open) and stops it at the end.

if(CMAKE_CROSSCOMPILING AND WIN32 AND NOT TARGET ia_wine_fixture_defined)
  add_custom_target(ia_wine_fixture_defined)
  add_test(NAME wine.boot
    COMMAND sh -c "wineserver -p600 </dev/null >/dev/null 2>&1; wine cmd /c exit </dev/null >/dev/null 2>&1; exit 0")
  set_tests_properties(wine.boot PROPERTIES
    FIXTURES_SETUP wine TIMEOUT 1800
    ENVIRONMENT "WINEPREFIX=${IA_WINEPREFIX};WINEDEBUG=-all")
  add_test(NAME wine.shutdown COMMAND sh -c "wineserver -k; exit 0")
  set_tests_properties(wine.shutdown PROPERTIES
    FIXTURES_CLEANUP wine TIMEOUT 120
    ENVIRONMENT "WINEPREFIX=${IA_WINEPREFIX}")
endif()

# Marks a test that runs a Windows program, so that it waits for the boot.
function(ia_windows_test_properties test)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine)
    get_test_property(${test} TIMEOUT current)
    if(NOT current OR current LESS 1800)
      set_tests_properties(${test} PROPERTIES TIMEOUT 1800)
    endif()
  endif()
endfunction()

# Registers the GoogleTest cases of `target`.
function(ia_add_gtest target)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    ia_windows_test_properties(${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
