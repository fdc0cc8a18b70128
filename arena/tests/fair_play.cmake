# Library seats that try to get more than their share (included from
# CMakeLists.txt after isolation.cmake): actions before round 1, time the
# arena must measure itself, processor time burnt between turns, a time bank.
foreach(behaviour ActsInInit SlowTurns BusyBetweenTurns)
  string(TOLOWER ${behaviour} name)
  add_library(arena_${name}_library SHARED cheat_library.cpp)
  target_compile_definitions(arena_${name}_library PRIVATE FIXTURE_BEHAVIOUR=Behaviour::k${behaviour})
  set_target_properties(arena_${name}_library PROPERTIES CXX_VISIBILITY_PRESET hidden)
  if(NOT WIN32)
    target_link_libraries(arena_${name}_library PRIVATE Threads::Threads)
  endif()
endforeach()

add_executable(arena_fair_play_test fair_play_test.cpp)
target_link_libraries(arena_fair_play_test PRIVATE arena_hosting GTest::gtest_main)
target_compile_definitions(arena_fair_play_test PRIVATE
  ARENA_SEAT_HELPER="${helper_from_tests}/$<TARGET_FILE_NAME:arena_seat>"
  ARENA_ACTS_IN_INIT_LIBRARY="$<TARGET_FILE_NAME:arena_actsininit_library>"
  ARENA_SLOW_TURNS_LIBRARY="$<TARGET_FILE_NAME:arena_slowturns_library>"
  ARENA_BUSY_BETWEEN_TURNS_LIBRARY="$<TARGET_FILE_NAME:arena_busybetweenturns_library>")
add_dependencies(arena_fair_play_test arena_seat arena_actsininit_library arena_slowturns_library
  arena_busybetweenturns_library)
ia_add_gtest(arena_fair_play_test)

# Names a library shapes, printed by the program: see run_arena_hostile_name.cmake.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME arena_cli_hostile_library_name
    COMMAND ${CMAKE_COMMAND} -DARENA=$<TARGET_FILE:arena> -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -DLIBRARY=$<TARGET_FILE:arena_actsininit_library> -P ${CMAKE_CURRENT_SOURCE_DIR}/run_arena_hostile_name.cmake)
  # --time-bank, shared by a match and a tournament: a bank is taken, a
  # negative one refused.
  add_test(NAME arena_cli_time_bank
    COMMAND ${CMAKE_COMMAND} -DARENA=$<TARGET_FILE:arena> -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            "-DARGS=-s|ai:$<TARGET_FILE_NAME:arena_slowturns_library>,idle|-r|2|-q|--turn-limit|0.05|--time-bank|5|--traces|cli-bank-traces"
            -DSTATUS=0 "-DOUTPUT=ai:[^ ]+ +2 .*alive" -P ${CMAKE_CURRENT_SOURCE_DIR}/run_arena.cmake)
  foreach(command match tournament)
    set(words "")
    if(command STREQUAL "tournament")
      set(words "tournament|")
    endif()
    add_test(NAME arena_cli_${command}_time_bank_out_of_range
      COMMAND ${CMAKE_COMMAND} -DARENA=$<TARGET_FILE:arena> -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
              "-DARGS=${words}--time-bank|-1" -DSTATUS=2 "-DERROR=^arena: error: .*time-bank"
              -P ${CMAKE_CURRENT_SOURCE_DIR}/run_arena.cmake)
    set_tests_properties(arena_cli_${command}_time_bank_out_of_range PROPERTIES TIMEOUT 300)
  endforeach()
  set_tests_properties(arena_cli_hostile_library_name arena_cli_time_bank PROPERTIES TIMEOUT 300)
endif()
