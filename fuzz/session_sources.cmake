# The hostile host's sources, shared by the fuzz target and by the test
# program that replays the saved inputs (tests/hostile).
set(IA_HOSTILE_SESSION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/hostile_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/answer_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/invariants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operation_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/size_budget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/violation.cpp)
