# Helpers that keep every module's CMakeLists short and uniform.

set(LUM_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# lum_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(lum_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${LUM_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# lum_executable(name SOURCES ... [DEPS ...])
function(lum_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${LUM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# lum_test(name SOURCES ... [DEPS ...] [LABELS ...])
# Labels: "unit" (default, runs everywhere, also under the sanitizers) and
# "gl" (needs the offscreen GL driver).
function(lum_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_home.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${LUM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LUM_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUM_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${A_LABELS}"
    ENVIRONMENT "LUMAREL_DATA_HOME=${PROJECT_BINARY_DIR}/test-home/${name}")
endfunction()

# lum_bench(name SOURCES ... [DEPS ...])
function(lum_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_compile_options(${name} PRIVATE ${LUM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

# Adds every immediate subdirectory that has a CMakeLists.txt, in name order,
# so a new module only needs its own CMakeLists.
function(lum_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The ids of the registered phases (the LUM_PHASE lines of src/phases/registry.inc), in written
# order; the configure step reruns when the registry changes.
function(lum_registered_phases out)
  set(reg ${PROJECT_SOURCE_DIR}/src/phases/registry.inc)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${reg})
  file(STRINGS ${reg} lines REGEX "^LUM_PHASE\\([a-z_]+\\)")
  set(ids)
  foreach(l ${lines})
    string(REGEX REPLACE "^LUM_PHASE\\(([a-z_]+)\\).*" "\\1" id "${l}")
    list(APPEND ids ${id})
  endforeach()
  set(${out} ${ids} PARENT_SCOPE)
endfunction()
