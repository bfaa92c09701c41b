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
  # clang puts its sanitizer and coverage runtimes in the program alone (gcc
  # links its shared runtime into each library), so a clang library built with
  # them leaves their symbols for the program to give.
  if(NOT (KOR_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${name} PRIVATE "-Wl,--no-undefined")
  endif()
endfunction()

# kor_test(name SOURCES ... LIBS ... LABELS ...): one GoogleTest program.
function(kor_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    UNITY_BUILD ${KOR_UNITY_BUILD})
  # A batch includes the test files, so GCC takes each file's fixtures (in an
  # anonymous namespace, and used by that file alone) for a header's.
  if(KOR_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "KORVANE_LIBDIR=${KOR_OUTPUT_DIR};QT_QPA_PLATFORM=offscreen;KOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# kor_test_reach(file out): the app/ folders whose headers a test file
# includes, directly or through the test folders' own fixture headers.
function(kor_test_reach file out)
  get_property(done GLOBAL PROPERTY KOR_TEST_REACH_DONE_${file} SET)
  if(done)
    get_property(r GLOBAL PROPERTY KOR_TEST_REACH_DONE_${file})
    set(${out} ${r} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY KOR_TEST_REACH_DONE_${file} "")
  get_filename_component(here ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  set(r)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
    string(REGEX MATCH "^[a-z0-9_]+/" top "${inc}")
    string(REPLACE "/" "" top "${top}")
    if(top AND EXISTS ${PROJECT_SOURCE_DIR}/app/${inc})
      list(APPEND r ${top})
    elseif(EXISTS ${here}/${inc})
      get_filename_component(local ${here}/${inc} ABSOLUTE)
      kor_test_reach(${local} sub)
      list(APPEND r ${sub})
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/tests/support/${inc})
      kor_test_reach(${PROJECT_SOURCE_DIR}/tests/support/${inc} sub)
      list(APPEND r ${sub})
    endif()
  endforeach()
  if(r)
    list(REMOVE_DUPLICATES r)
  endif()
  set_property(GLOBAL PROPERTY KOR_TEST_REACH_DONE_${file} ${r})
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# The run-time libraries (lib/ and the platform's stand-ins), which the
# program binds by file name rather than links: the program, every test
# program, the sanitizer tests and the fuzz harnesses wait for them, so
# building any of these alone leaves the libraries beside it.
set(KOR_RUNTIME_LIBRARIES kor32 kor32fp korfitsio korraw debayer kordraw)
function(kor_runtime_libraries name)
  foreach(lib ${KOR_RUNTIME_LIBRARIES})
    if(TARGET ${lib})
      add_dependencies(${name} ${lib})
    endif()
  endforeach()
endfunction()

# kor_area_group(name files LIBS PROGRAM LABELS): one kind of test of an area,
# split when the area is an app/ folder: the files that stay inside the
# folder's reach make <name> and link the folder alone; those that drive the
# main window or reach higher folders make <name with _program> over the shell.
function(kor_area_group area name)
  cmake_parse_arguments(ARG "" "LAYER" "FILES;LIBS;LABELS" ${ARGN})
  set(incs ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/tests/support)
  if(NOT ARG_LAYER)
    set(ARG_LAYER ${area})
  endif()
  get_property(reach GLOBAL PROPERTY KOR_REACH_${ARG_LAYER})
  set(inside)
  set(above)
  foreach(f ${ARG_FILES})
    set(up FALSE)
    if(reach)
      kor_test_reach(${f} used)
      foreach(u ${used})
        if(NOT u IN_LIST reach)
          set(up TRUE)
        endif()
      endforeach()
    endif()
    if(up)
      list(APPEND above ${f})
    else()
      list(APPEND inside ${f})
    endif()
  endforeach()
  string(REPLACE "test_${area}" "test_${area}_program" pname ${name})
  foreach(kind inside above)
    if(NOT ${kind})
      continue()
    endif()
    if(kind STREQUAL "inside")
      set(t ${name})
      set(libs ${ARG_LIBS})
    else()
      set(t ${pname})
      set(libs ${ARG_LIBS} kor_shell)
    endif()
    kor_test(${t} SOURCES ${${kind}} LIBS ${libs} LABELS ${ARG_LABELS})
    target_include_directories(${t} PRIVATE ${incs})
    kor_runtime_libraries(${t})
    if("asan" IN_LIST ARG_LABELS)
      add_dependencies(kor_asan_tests ${t})
    endif()
  endforeach()
endfunction()

# kor_area_tests(area LIBS ...): test_*.cpp of this folder become test_<area>;
# test_*_oracle.cpp become test_<area>_oracle (label oracle, independent
# references); test_*_asan.cpp become test_<area>_asan (label asan, malformed
# input, run by make test-asan and also by make test). For an app/ folder,
# the files that run the program's windows and menus become
# test_<area>_program (and _program_oracle, _program_asan), so that
# test_<area> builds only the folder and the layers below it. LAYER names the
# folder when the area is not one (a second test area of a folder).
function(kor_area_tests area)
  cmake_parse_arguments(ARG "" "LAYER" "LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  set(plain ${all})
  list(FILTER plain EXCLUDE REGEX "_(oracle|asan)\\.cpp$")
  set(oracle ${all})
  list(FILTER oracle INCLUDE REGEX "_oracle\\.cpp$")
  set(asan ${all})
  list(FILTER asan INCLUDE REGEX "_asan\\.cpp$")
  if(plain)
    kor_area_group(${area} test_${area} FILES ${plain} LIBS ${ARG_LIBS} LAYER ${ARG_LAYER})
  endif()
  if(oracle)
    kor_area_group(${area} test_${area}_oracle FILES ${oracle} LIBS ${ARG_LIBS} LABELS oracle LAYER ${ARG_LAYER})
  endif()
  if(asan)
    kor_area_group(${area} test_${area}_asan FILES ${asan} LIBS ${ARG_LIBS} LABELS asan LAYER ${ARG_LAYER})
  endif()
endfunction()
