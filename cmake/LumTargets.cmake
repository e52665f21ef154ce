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

# lum_phase_suites(id [CONTENT_DEPS ...])
# A phase's own suites, those of its files that are there: test_phase_<id> (its props and its land,
# on the phase's library), test_<id>_places and test_<id>_director (on the playable phase, with the
# stand-in pack) and test_<id>_content (CONTENT_DEPS, lum_data unless given).
function(lum_phase_suites id)
  cmake_parse_arguments(A "" "" "CONTENT_DEPS" ${ARGN})
  if(NOT A_CONTENT_DEPS)
    set(A_CONTENT_DEPS lum_data)
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(lib_sources)
  foreach(part props world)
    if(EXISTS ${dir}/test_${id}_${part}.cpp)
      list(APPEND lib_sources test_${id}_${part}.cpp)
    endif()
  endforeach()
  if(lib_sources)
    lum_test(test_phase_${id} SOURCES ${lib_sources} DEPS lum_phase_${id})
  endif()
  foreach(part places director)
    if(EXISTS ${dir}/test_${id}_${part}.cpp)
      lum_test(test_${id}_${part} SOURCES test_${id}_${part}.cpp DEPS lum_phase_${id}_play)
      add_dependencies(test_${id}_${part} standin_pack)
    endif()
  endforeach()
  if(EXISTS ${dir}/test_${id}_content.cpp)
    lum_test(test_${id}_content SOURCES test_${id}_content.cpp DEPS ${A_CONTENT_DEPS})
  endif()
endfunction()

# lum_phase_runs(id PLAYTEST fragment... SHOTS name... SHOT_TAGS tag... [PERF])
# The game's own runs of a phase as CI runs them, each in its own fresh data folder:
# lumarel_playtest_<id> (every fragment joined is the "|"-separated list of lines the walk-through
# must print), lumarel_shots_<id> (the tour with the offscreen driver: every named picture there
# and of more than one colour; a tag ending in .png is a picture of the tour's folder the run must
# name) and with PERF lumarel_perf_<id>_<level>, the frame figures at both levels, printed for the
# record (not asserted).
function(lum_phase_runs id)
  cmake_parse_arguments(A "PERF" "" "PLAYTEST;SHOTS;SHOT_TAGS" ${ARGN})
  set(expect_run ${PROJECT_SOURCE_DIR}/tests/main/expect_run.cmake)
  if(A_PLAYTEST)
    string(CONCAT lines ${A_PLAYTEST})
    add_test(NAME lumarel_playtest_${id} COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE:lumarel>
             "-DARG=--headless;--playtest;--fase=${id}" "-DLINES=${lines}" -DMUST_PASS=ON -P ${expect_run})
    set_tests_properties(lumarel_playtest_${id} PROPERTIES LABELS unit TIMEOUT 300)
  endif()
  if(A_SHOTS)
    set(shots_dir ${PROJECT_BINARY_DIR}/test-home/shots_${id})
    string(REPLACE ";" "|" names "${A_SHOTS}")
    set(tags)
    foreach(t ${A_SHOT_TAGS})
      if(t MATCHES "\\.png$")
        list(APPEND tags "SHOT ${shots_dir}/${t}")
      else()
        list(APPEND tags "SHOT ${t}")
      endif()
    endforeach()
    string(REPLACE ";" "|" tags "${tags}")
    add_test(NAME lumarel_shots_${id} COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE:lumarel>
             -DCHECK=$<TARGET_FILE:lum_png_check> -DDIR=${shots_dir} -DPHASE=${id} "-DNAMES=${names}"
             "-DTAGS=${tags}" -P ${PROJECT_SOURCE_DIR}/tests/main/expect_shots.cmake)
    # Long runs carry the label "slow": the release pass runs them, the sanitizer pass (unit, gl) does not.
    set_tests_properties(lumarel_shots_${id} PROPERTIES LABELS slow TIMEOUT 600 ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
  endif()
  if(A_PERF)
    foreach(level baixa media)
      add_test(NAME lumarel_perf_${id}_${level} COMMAND ${CMAKE_COMMAND} -DBIN=$<TARGET_FILE:lumarel>
               "-DARG=--perf;--qualidade=${level};--fase=${id}" "-DLINES=PERF nós=|PERF_FIM pior=" -DMUST_PASS=ON
               -DRUN_TIMEOUT=840 -P ${expect_run})
      set_tests_properties(lumarel_perf_${id}_${level} PROPERTIES LABELS gl TIMEOUT 900 ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
    endforeach()
  endif()
endfunction()
