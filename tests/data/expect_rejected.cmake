# Runs the content checker over broken content: it must exit with 1 (not crash, not
# pass) and name every expected file, id and problem.
#   cmake -DCHECKER=... -DROOT=... -DEXPECT=<file with one expected line per line> -P expect_rejected.cmake
execute_process(COMMAND ${CHECKER} ${ROOT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "content_check exited with '${rc}', expected 1\n${out}${err}")
endif()
file(STRINGS ${EXPECT} wants ENCODING UTF-8)
set(missing "")
foreach(want IN LISTS wants)
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    string(APPEND missing "  ${want}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "content_check did not report:\n${missing}output was:\n${out}")
endif()
