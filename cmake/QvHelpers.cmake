# Helpers shared by every folder of the tree.
#
# Each library lists its sources by name: a new unit is added to its
# folder's CMakeLists.txt. A library another one links is PUBLIC only when
# a header of the linking library includes one of it; otherwise PRIVATE.

# Libraries are compiled in batches of eight units (QV_UNITY): the Qt
# headers every unit includes are then parsed once per batch, which halves
# the processor time of a build with an empty compiler cache. Precompiled
# headers were measured too and cost more than they saved (every unit maps
# a header image of some 190 MB: system time).
option(QV_UNITY "Compile each library in batches of units" ON)
function(qv_unity target)
  if(QV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# qv_library(<target> <SHARED|STATIC> SOURCES <files...>
#            [PUBLIC <libs...>] [PRIVATE <libs...>])
function(qv_library target kind)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${target} ${kind} ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  qv_unity(${target})
  if(kind STREQUAL "SHARED")
    install(TARGETS ${target} LIBRARY DESTINATION lib)
  endif()
endfunction()

# The tests' own units are compiled for a short build rather than for speed
# (-O0; QV_TEST_COMPILE_OPTIONS), whatever the build type does for the
# libraries and programs they test.
set(QV_TEST_COMPILE_OPTIONS -O0 CACHE STRING "Extra compile options of the tests' own units")
function(qv_test_flags target)
  target_compile_options(${target} PRIVATE ${QV_TEST_COMPILE_OPTIONS})
endfunction()

# qv_test_folder(<label> LIBS <libs...>)
# Every tests/<label>/test_*.cpp becomes one test program <label>_<name>,
# run by CTest under the label of its folder. The target tests_<label>
# builds only the test programs of that folder. The folder's helper_* units
# are built once, into <label>_common. Each program is built with the
# run-time data (build/share/quorvane), which the units under test read as
# the programs do, so that one built alone runs as it does in the whole
# build; a program that runs another program of the build says so itself
# (add_dependencies in its folder's CMakeLists.txt).
function(qv_test_folder label)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  add_custom_target(tests_${label})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/helper_*.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/helper_*.h)
  add_library(${label}_common STATIC ${CMAKE_SOURCE_DIR}/tests/common/folder_anchor.cpp ${_helpers})
  target_include_directories(${label}_common PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${label}_common PUBLIC qvtest_main ${A_LIBS})
  qv_test_flags(${label}_common)
  foreach(t ${_tests})
    get_filename_component(n ${t} NAME_WE)
    string(REGEX REPLACE "^test_" "" n ${n})
    set(exe ${label}_${n})
    add_executable(${exe} ${t})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${label}_common)
    qv_test_flags(${exe})
    add_dependencies(${exe} qv_share_data)
    add_dependencies(tests_${label} ${exe})
    add_test(NAME ${exe} COMMAND ${exe})
    # No skip code: a case skipped on this machine is named in the program's
    # output, and the program passes or fails on its other cases
    # (qv_test_main.cpp).
    set_tests_properties(${exe} PROPERTIES LABELS ${label} TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;QV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QV_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/tests")
  endforeach()
endfunction()

# qv_bench(<name> SOURCES <files...> LIBS <libs...>): build/bin/bench_<name>
function(qv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/common)
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${A_LIBS})
  add_dependencies(benchmarks bench_${name})
endfunction()

# qv_bench_driver(<name> SOURCES <files...> LIBS <libs...> FOR <benches...>):
# build/bin/<name>, a benchmark's side of ours run as a whole process, built
# with the benchmarks bench_<bench> that run it.
function(qv_bench_driver name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;FOR" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/common)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  foreach(bench ${A_FOR})
    add_dependencies(bench_${bench} ${name})
  endforeach()
endfunction()
