# zumi_library(NAME DIR...): a static library of every .cpp directly in the given folders.
# Headers are included by their path from the source root: #include "engine/GameObject.h".
function(zumi_library name)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A folder still being filled: keep the target so its dependants link.
    set(placeholder "${CMAKE_BINARY_DIR}/placeholders/${name}.cpp")
    file(WRITE "${placeholder}" "// no sources yet\n")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()

# zumi_test_code(TARGET): the tests' own code is built at -O1 in the optimised builds. It runs
# once a test and takes a third less to compile so; the game's and the server's libraries under
# it keep the build's optimisation (and the benchmarks, which time them, are not tests). GCC 12's
# maybe-uninitialized misreads <regex> and std::optional at -O1.
function(zumi_test_code target)
  target_compile_options(${target} PRIVATE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1 $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>>)
endfunction()

# zumi_test(DIR LIBS...): one GoogleTest program of every .cpp in tests/DIR, each test
# registered with CTest on its own.
function(zumi_test dir)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target "test_${dir}")
  add_executable(${target} ${sources})
  zumi_test_code(${target})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    ZUMI_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ZUMI_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Each test carries its folder as a label: `ctest -L net` runs the network tests only.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${dir})
endfunction()

# zumi_compile_alone(TARGET GLOB...): the target's units matching the globs (paths from the
# source root) stay out of the unity batches: each generates much code (Boost.Beast's
# streams), and alone they compile in parallel and keep the longest unit short. The fuzz build
# leaves them uninstrumented.
function(zumi_compile_alone target)
  set(files)
  foreach(pattern IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${pattern}")
    list(APPEND files ${found})
  endforeach()
  if(files)
    set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    if(ZUMI_FUZZ)
      # The fuzz targets feed their readers from memory and never open a socket: these units go
      # without the fuzzer's coverage and the sanitizers, which make them take five times as long.
      set_property(SOURCE ${files} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=all)
    endif()
  endif()
endfunction()
