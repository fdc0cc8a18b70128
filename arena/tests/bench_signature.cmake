# Runs `arena bench` and compares its signature with bench_signature.txt.
#   -DARENA=exe [-DEMULATOR=wrapper] -DEXPECTED=bench_signature.txt
execute_process(COMMAND ${EMULATOR} ${ARENA} bench
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "arena bench: exit status ${status}\n${err}")
endif()
file(READ ${EXPECTED} expected)
string(STRIP "${expected}" expected)
string(STRIP "${out}" out)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "arena bench gives ${out}, ${EXPECTED} holds ${expected}: the bots' matches "
                      "changed. If the change of behaviour is meant, write the new signature there in the "
                      "same commit and say so in its message.")
endif()
