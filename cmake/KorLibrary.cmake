# kor_shared_library(name SOURCES ...): one of our exported C libraries.
# Only the extern "C" exports are public: hidden visibility for our code and a
# version script that localises C++ symbols the standard headers would export.
function(kor_shared_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    PREFIX "lib")
  target_link_options(${name} PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map")
  # clang's sanitizer and coverage runtimes live in the program, not the library.
  if(NOT KOR_FUZZ)
    target_link_options(${name} PRIVATE "-Wl,--no-undefined")
  endif()
endfunction()

# kor_test(name SOURCES ... LIBS ... LABELS ...): one GoogleTest program.
function(kor_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "KORVANE_LIBDIR=${KOR_OUTPUT_DIR};QT_QPA_PLATFORM=offscreen;KOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# kor_area_tests(area LIBS ...): test_*.cpp of this folder become test_<area>;
# test_*_oracle.cpp become test_<area>_oracle (label oracle, independent
# references); test_*_asan.cpp become test_<area>_asan (label asan, malformed
# input, run by make test-asan and also by make test).
function(kor_area_tests area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  set(plain ${all})
  list(FILTER plain EXCLUDE REGEX "_(oracle|asan)\\.cpp$")
  set(oracle ${all})
  list(FILTER oracle INCLUDE REGEX "_oracle\\.cpp$")
  set(asan ${all})
  list(FILTER asan INCLUDE REGEX "_asan\\.cpp$")
  set(incs ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/tests/support)
  if(plain)
    kor_test(test_${area} SOURCES ${plain} LIBS ${ARG_LIBS})
    target_include_directories(test_${area} PRIVATE ${incs})
  endif()
  if(oracle)
    kor_test(test_${area}_oracle SOURCES ${oracle} LIBS ${ARG_LIBS} LABELS oracle)
    target_include_directories(test_${area}_oracle PRIVATE ${incs})
  endif()
  if(asan)
    kor_test(test_${area}_asan SOURCES ${asan} LIBS ${ARG_LIBS} LABELS asan)
    target_include_directories(test_${area}_asan PRIVATE ${incs})
    add_dependencies(kor_asan_tests test_${area}_asan)
  endif()
endfunction()
