# Library seats in child processes (included from CMakeLists.txt here):
# fixture libraries that probe every answer, crash, hang or flood their
# output, and the test program that plays them through the arena_seat helper.
set(fixture_behaviours Probe Crash Hang Flood Allocate Random)
# Attacks on the machine, on other seats and on the arena (Linux).
set(hostile_behaviours ForkHold KillSiblings ArenaMemory ArenaStdout ReadFile WriteFile Connect Shell Threads Outlive
  SignalArena LoadThread)
if(NOT WIN32)
  list(APPEND fixture_behaviours ${hostile_behaviours})
else()
  # Windows: a process started, the clipboard opened (the job object).
  list(APPEND fixture_behaviours Shell Desktop)
endif()
foreach(behaviour ${fixture_behaviours})
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name ${behaviour})
  string(TOLOWER ${name} name)
  add_library(arena_${name}_library SHARED fixture_library.cpp)
  target_compile_definitions(arena_${name}_library PRIVATE FIXTURE_BEHAVIOUR=Behaviour::k${behaviour})
  set_target_properties(arena_${name}_library PROPERTIES CXX_VISIBILITY_PRESET hidden)
endforeach()

# Every file is found from the test's own folder, so the paths hold under
# wine as well.
file(RELATIVE_PATH helper_from_tests ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_BINARY_DIR}/arena)
add_executable(arena_isolation_test isolation_test.cpp)
target_link_libraries(arena_isolation_test PRIVATE arena_hosting GTest::gtest_main)
target_compile_definitions(arena_isolation_test PRIVATE
  ARENA_SEAT_HELPER="${helper_from_tests}/$<TARGET_FILE_NAME:arena_seat>"
  ARENA_TEST_LIBRARY="${library_from_tests}/$<TARGET_FILE_NAME:ia>"
  ARENA_PARTIAL_LIBRARY="$<TARGET_FILE_NAME:arena_partial_library>"
  ARENA_PROBE_LIBRARY="$<TARGET_FILE_NAME:arena_probe_library>"
  ARENA_CRASH_LIBRARY="$<TARGET_FILE_NAME:arena_crash_library>"
  ARENA_HANG_LIBRARY="$<TARGET_FILE_NAME:arena_hang_library>"
  ARENA_FLOOD_LIBRARY="$<TARGET_FILE_NAME:arena_flood_library>"
  ARENA_RANDOM_LIBRARY="$<TARGET_FILE_NAME:arena_random_library>")
# Built with the sanitizers, a child that writes through a null pointer is
# stopped by their runtime (a report, then exit status 1), not by the signal;
# in the sandbox the report's own file reads are refused first.
set(crash_forfeit "crashed \\(signal")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  target_compile_definitions(arena_isolation_test PRIVATE ARENA_SANITIZED)
  set(crash_forfeit "(crashed \\(signal|exited with status 1|sandbox: forbidden system call )")
endif()
add_dependencies(arena_isolation_test ia arena_seat arena_partial_library arena_probe_library arena_crash_library
  arena_hang_library arena_flood_library arena_random_library)
ia_add_gtest(arena_isolation_test)

# The program with a library that crashes on its second turn: the match is
# played to its end and the standings say why the seat forfeited.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME arena_cli_crashing_library
    COMMAND ${CMAKE_COMMAND} -DARENA=$<TARGET_FILE:arena> -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            "-DARGS=-s|ai:$<TARGET_FILE_NAME:arena_crash_library>,greedy|--turn-limit|2|-q|--traces|cli-crash-traces"
            -DSTATUS=0 "-DOUTPUT=forfeited in round 2: ${crash_forfeit}" -P ${CMAKE_CURRENT_SOURCE_DIR}/run_arena.cmake)
  add_test(NAME arena_cli_turn_limit_out_of_range
    COMMAND ${CMAKE_COMMAND} -DARENA=$<TARGET_FILE:arena> -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            "-DARGS=--turn-limit|0" -DSTATUS=2 "-DERROR=^arena: error: .*turn-limit" -P ${CMAKE_CURRENT_SOURCE_DIR}/run_arena.cmake)
  set_tests_properties(arena_cli_crashing_library arena_cli_turn_limit_out_of_range PROPERTIES TIMEOUT 300)
endif()

# The sandbox against hostile libraries, and the arena killed under a seat.
if(NOT WIN32)
  set(fixture_definitions "")
  foreach(behaviour ${fixture_behaviours})
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name ${behaviour})
    string(TOLOWER ${name} name)
    string(TOUPPER ${name} upper)
    list(APPEND fixture_definitions "ARENA_${upper}_LIBRARY=\"$<TARGET_FILE_NAME:arena_${name}_library>\"")
    list(APPEND fixture_targets arena_${name}_library)
  endforeach()
  add_executable(arena_sandbox_test sandbox_test.cpp)
  target_link_libraries(arena_sandbox_test PRIVATE arena_hosting GTest::gtest_main)
  target_compile_definitions(arena_sandbox_test PRIVATE ${fixture_definitions}
    ARENA_SEAT_HELPER="${helper_from_tests}/$<TARGET_FILE_NAME:arena_seat>"
    ARENA_PROGRAM="$<TARGET_FILE:arena>")
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    target_compile_definitions(arena_sandbox_test PRIVATE ARENA_SANITIZED)
  endif()
  add_dependencies(arena_sandbox_test arena arena_seat ${fixture_targets})
  ia_add_gtest(arena_sandbox_test)
endif()

# The sandbox's options through the program, for a match and a tournament:
# the report, the memory limit, and --no-sandbox reaching the seat helper (a
# library that reads /etc/passwd forfeits only with the sandbox on).
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(run_cli ${CMAKE_COMMAND} -DARENA=$<TARGET_FILE:arena> -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR})
  set(cli_script -P ${CMAKE_CURRENT_SOURCE_DIR}/run_arena.cmake)
  # The row of a library seat that forfeited N of its matches.
  set(forfeited_row "ai:[^ ]+ +2 +[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+ +[0-9.]+ +[0-9]+ +[0-9]+ +")
  add_test(NAME arena_cli_sandbox_report
    COMMAND ${run_cli} "-DARGS=--sandbox-report" -DSTATUS=0
            "-DOUTPUT=system call filter \\(seccomp, libseccomp\\): active.*--in-process: none" ${cli_script})
  add_test(NAME arena_cli_memory_limit
    COMMAND ${run_cli}
            "-DARGS=-s|ai:$<TARGET_FILE_NAME:arena_allocate_library>,idle|--memory-limit|64|-q|--traces|cli-memory-traces"
            -DSTATUS=0 "-DOUTPUT=forfeited in round 2: memory limit of 64 MB reached" ${cli_script})
  add_test(NAME arena_cli_tournament_sandboxed
    COMMAND ${run_cli} "-DARGS=tournament|-s|ai:$<TARGET_FILE_NAME:arena_read_file_library>,idle|-n|2|-j|2|-q"
            -DSTATUS=0 "-DOUTPUT=${forfeited_row}2 " ${cli_script})
  add_test(NAME arena_cli_tournament_no_sandbox
    COMMAND ${run_cli}
            "-DARGS=tournament|-s|ai:$<TARGET_FILE_NAME:arena_read_file_library>,idle|-n|2|-j|2|-q|--no-sandbox"
            -DSTATUS=0 "-DOUTPUT=${forfeited_row}0 " ${cli_script})
  set_tests_properties(arena_cli_sandbox_report arena_cli_memory_limit arena_cli_tournament_sandboxed
    arena_cli_tournament_no_sandbox PROPERTIES TIMEOUT 300)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    # No RLIMIT_AS under the sanitizers' runtime.
    set_tests_properties(arena_cli_memory_limit PROPERTIES DISABLED TRUE)
  endif()
endif()
