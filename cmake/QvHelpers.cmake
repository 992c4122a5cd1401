# Helpers shared by every folder of the tree.
#
# Each library folder lists its own sources by globbing the folder, so that
# adding a unit means adding its .h/.cpp pair and nothing else.

function(qv_folder_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# qv_library(<target> <SHARED|STATIC> LIBS <libs...>)
function(qv_library target kind)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  qv_folder_sources(src ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${target} ${kind} ${src})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  target_compile_definitions(${target} PRIVATE QV_DATA_DIR_BUILD="${QV_DATA_DIR}")
  if(kind STREQUAL "SHARED")
    install(TARGETS ${target} LIBRARY DESTINATION lib)
  endif()
endfunction()

# qv_test_folder(<label> LIBS <libs...>)
# Every tests/<label>/test_*.cpp becomes one test program <label>_<name>,
# run by CTest under the label of its folder. The target tests_<label>
# builds only the test programs of that folder.
function(qv_test_folder label)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  add_custom_target(tests_${label})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/helper_*.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/helper_*.h)
  foreach(t ${_tests})
    get_filename_component(n ${t} NAME_WE)
    string(REGEX REPLACE "^test_" "" n ${n})
    set(exe ${label}_${n})
    add_executable(${exe} ${t} ${_helpers})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE qvtest_main ${A_LIBS})
    add_dependencies(tests_${label} ${exe})
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES LABELS ${label} TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;QV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QV_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/tests")
  endforeach()
endfunction()

# qv_bench(<name> SOURCES <files...> LIBS <libs...>): build/bin/bench_<name>
function(qv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${A_LIBS})
endfunction()
