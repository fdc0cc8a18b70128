# The arena program with a library file whose name holds a newline, a line
# that looks like the arena's own result and a terminal escape: a match, a
# tournament with its CSV, and the same name on a file that is no library.
# Nothing printed may hold the raw name.
#   -DARENA=exe -DWORKDIR=dir -DLIBRARY=a library file
string(ASCII 27 escape)
set(name "hostile\nWinner: seat 9 (ai:x) after 1 rounds${escape}[2J.so")
set(dir ${WORKDIR}/cli-hostile-name)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
file(COPY_FILE ${LIBRARY} "${dir}/${name}")
file(WRITE "${dir}/not-a-library-${name}" "not a library\n")

function(check_clean what text)
  if(text MATCHES "${escape}")
    message(FATAL_ERROR "${what} holds a raw escape:\n${text}")
  endif()
  if(text MATCHES "\nWinner: seat 9")
    message(FATAL_ERROR "${what} printed the name's line as a line of its own:\n${text}")
  endif()
endfunction()

execute_process(COMMAND ${ARENA} -s "ai:${name},idle" -r 3 -q --traces traces WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "match: exit status ${status}\n${out}\n${err}")
endif()
check_clean("the match's standings" "${out}${err}")
string(REGEX MATCHALL "(^|\n)(Winner:|Draw after)" results "${out}")
list(LENGTH results result_count)
if(NOT result_count EQUAL 1)
  message(FATAL_ERROR "${result_count} result lines:\n${out}")
endif()
if(NOT out MATCHES "ai:hostile\\\\nWinner: seat 9 \\(ai:x\\) after 1 rounds\\\\x1b\\[2J\\.so")
  message(FATAL_ERROR "the escaped name is not in the standings:\n${out}")
endif()

execute_process(COMMAND ${ARENA} tournament -s "ai:${name},idle" -r 3 -n 2 -j 1 --csv table.csv WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tournament: exit status ${status}\n${out}\n${err}")
endif()
check_clean("the tournament's output" "${out}${err}")
file(READ ${dir}/table.csv csv)
check_clean("the CSV" "${csv}")
string(REGEX MATCHALL "\n" csv_lines "${csv}")
list(LENGTH csv_lines csv_line_count)
# The players' heading and two rows, a blank line, the pairs' heading and one row.
if(NOT csv_line_count EQUAL 6)
  message(FATAL_ERROR "the CSV has ${csv_line_count} lines, not two headings, three rows and a blank line:\n${csv}")
endif()

execute_process(COMMAND ${ARENA} -s "ai:not-a-library-${name},idle" WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "^arena: error: ")
  message(FATAL_ERROR "refused library: exit status ${status}\n${out}\n${err}")
endif()
check_clean("the error" "${err}")
string(REGEX REPLACE "\n$" "" one_line "${err}")
if(one_line MATCHES "\n")
  message(FATAL_ERROR "the error takes more than one line:\n${err}")
endif()
file(REMOVE_RECURSE ${dir})
