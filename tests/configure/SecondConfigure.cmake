# Configures SOURCE_DIR into an empty SCRATCH_DIR twice with SETTINGS (a
# |-separated list) and fails when the second configure wrote other compile
# or link flags than the first: every object they reach would be rebuilt by
# the second build of a fresh clone although nothing changed.
cmake_minimum_required(VERSION 3.18)
string(REPLACE "|" ";" settings "${SETTINGS}")

function(configure pass)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR} -G ${GENERATOR} ${settings}
    OUTPUT_FILE ${SCRATCH_DIR}-${pass}.log ERROR_FILE ${SCRATCH_DIR}-${pass}.log
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configure ${pass} failed (${result}), see ${SCRATCH_DIR}-${pass}.log")
  endif()
endfunction()

# What a generator writes the flags into: Makefiles keep each target's in
# flags.make and link.txt, Ninja all of them in build.ninja. Each file's
# text lands in PREFIX_<file>.
function(read_flag_files prefix out_files)
  file(GLOB_RECURSE files RELATIVE ${SCRATCH_DIR}
    ${SCRATCH_DIR}/flags.make ${SCRATCH_DIR}/link.txt ${SCRATCH_DIR}/build.ninja)
  list(SORT files)
  foreach(file ${files})
    file(READ ${SCRATCH_DIR}/${file} text)
    set(${prefix}_${file} "${text}" PARENT_SCOPE)
  endforeach()
  set(${out_files} ${files} PARENT_SCOPE)
endfunction()

# The lines of TEXT that OTHER does not hold, for the failure message.
function(lines_only_in text other out)
  string(REPLACE "\n" ";" lines "${text}")
  string(REPLACE "\n" ";" other_lines "${other}")
  list(REMOVE_ITEM lines ${other_lines})
  list(FILTER lines EXCLUDE REGEX "^$")
  list(JOIN lines "\n    " only)
  set(${out} "${only}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH_DIR})
configure(first)
read_flag_files(first first_files)
if(NOT first_files)
  message(FATAL_ERROR "the first configure wrote no flag files into ${SCRATCH_DIR}")
endif()
configure(second)
read_flag_files(second second_files)
if(NOT first_files STREQUAL second_files)
  message(FATAL_ERROR "the two configures wrote different flag files:\n"
    "first: ${first_files}\nsecond: ${second_files}")
endif()

set(changed)
foreach(file ${first_files})
  if(NOT first_${file} STREQUAL second_${file})
    lines_only_in("${first_${file}}" "${second_${file}}" only_first)
    lines_only_in("${second_${file}}" "${first_${file}}" only_second)
    string(APPEND changed
      "  ${file}\n  first:\n    ${only_first}\n  second:\n    ${only_second}\n")
  endif()
endforeach()
if(changed)
  message(FATAL_ERROR "the second configure changed the flags of:\n${changed}")
endif()
list(LENGTH first_files count)
message(STATUS "both configures wrote the same flags into ${count} files")
