# A seeded match with library seats, played twice across a change of the
# clock's second, gives the same match log (measured times aside) and the
# same library traces; match i of a tournament is that match again.
#   -DARENA=exe [-DEMULATOR=wrapper] -DWORKDIR=dir
set(seats ai,ai,greedy)
set(common -s ${seats} -r 80 -q)

function(run_arena)
  execute_process(COMMAND ${EMULATOR} ${ARENA} ${ARGN}
    WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "arena ${ARGN}: exit status ${status}\n${out}\n${err}")
  endif()
endfunction()

# The log without the times measured in it.
function(read_log file out)
  file(READ ${file} text)
  string(REGEX REPLACE "\"(turn|cpu)_ms(_mean|_max|_total)?\":(null|[-+.0-9eE]+)" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(expect_same_traces first second)
  foreach(k 0 1)
    file(READ ${WORKDIR}/${first}/seat${k}.txt a)
    file(READ ${WORKDIR}/${second}/seat${k}.txt b)
    if(a STREQUAL "")
      message(FATAL_ERROR "${first}/seat${k}.txt is empty")
    endif()
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "${first}/seat${k}.txt and ${second}/seat${k}.txt differ")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${WORKDIR}/repro-1 ${WORKDIR}/repro-2 ${WORKDIR}/repro-t)
run_arena(${common} --seed 5 -t repro-1 --log repro-1.jsonl)
# The library seeds from time() in seconds: the second run starts in another one.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
run_arena(${common} --seed 5 -t repro-2 --log repro-2.jsonl)
read_log(${WORKDIR}/repro-1.jsonl log1)
read_log(${WORKDIR}/repro-2.jsonl log2)
if(NOT log1 STREQUAL log2)
  message(FATAL_ERROR "repro-1.jsonl and repro-2.jsonl differ beyond their times")
endif()
expect_same_traces(repro-1 repro-2)

# Match 2 of a tournament from seed 3 is the match of seed 5.
run_arena(tournament ${common} --seed 3 -n 3 -j 2 -t repro-t --keep-traces)
expect_same_traces(repro-1 repro-t/match-2)
