# The replay page: the files of this folder and the content codes of the
# public header, embedded into the arena at build time, and the code that
# fills them with a match log.
set(replay_assets_dir ${CMAKE_CURRENT_LIST_DIR})
set(replay_assets ${replay_assets_dir}/replay.html ${replay_assets_dir}/replay.css ${replay_assets_dir}/replay.js)
set(replay_assets_source ${CMAKE_CURRENT_BINARY_DIR}/generated/replay_assets.cpp)
add_custom_command(
  OUTPUT ${replay_assets_source}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${replay_assets_source} -DPAGE=${replay_assets_dir}/replay.html
          -DSTYLE=${replay_assets_dir}/replay.css -DSCRIPT=${replay_assets_dir}/replay.js
          -DHEADER=${PROJECT_SOURCE_DIR}/include/ia/host_api.h -P ${replay_assets_dir}/embed.cmake
  DEPENDS ${replay_assets} ${replay_assets_dir}/embed.cmake ${PROJECT_SOURCE_DIR}/include/ia/host_api.h
  COMMENT "Embedding the replay page"
  VERBATIM)

add_library(arena_replay STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/src/commands/replay/replay_log.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/commands/replay/trace_turns.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/commands/replay/replay_page.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/commands/replay/replay_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/commands/replay/replay_command.cpp
  # The replay command refuses a page over its log, as the others do.
  ${CMAKE_CURRENT_SOURCE_DIR}/src/commands/common/output_files.cpp
  ${replay_assets_source}
)
target_link_libraries(arena_replay PUBLIC arena_rules)
