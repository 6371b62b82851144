# Helpers shared by every folder's CMakeLists.

# vantrel_library(NAME DIR... [LIBS lib...])
#   One static library from every .cpp in the given folders (relative to the
#   calling CMakeLists). Libraries are unity builds: keep file-local names
#   unique across the folder.
function(vantrel_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(srcs)
  foreach(d ${ARG_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_include_directories(${name} PUBLIC
    ${PROJECT_SOURCE_DIR}/lib_h ${PROJECT_SOURCE_DIR}/h
    ${PROJECT_SOURCE_DIR}/di_h ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# vantrel_test_code(TARGET)
#   How a test program's own files are compiled.
#   Under VANTREL_SANITIZE the programs' code is compiled with both
#   sanitizers' checks, a test program's own files without them: the checks
#   are more than half of a test file's compile time, and what they would find
#   in a test's own code is not what the tests are for. The runtime is linked
#   into every test program, so the code the tests call is checked as it
#   runs, and so are the memory and string functions the tests call, every
#   heap block (its bounds, its use after free) and leaks. A test file asks
#   VANTREL_SANITIZED, not the compiler's own macros, whether it runs so.
#   g++ 12, optimising, takes a literal put before a temporary string
#   ("d" + std::to_string(n), all through the tests) for an overlapping copy
#   (-Wrestrict, in libstdc++'s own code); the tests' files go without that
#   warning there, the libraries' and programs' keep it.
function(vantrel_test_code target)
  if(VANTREL_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_compile_definitions(${target} PRIVATE VANTREL_SANITIZED=1)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# vantrel_test_pch(TARGET)
#   With VANTREL_TEST_PCH, TARGET (test code: a test program, a probe program,
#   a fixture library) reuses the test support library's precompiled
#   GoogleTest headers.
function(vantrel_test_pch target)
  if(VANTREL_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM vantrel_test_support)
  endif()
endfunction()

# vantrel_test(NAME [DIRS dir...] [LIBS lib...] [PROPERTIES prop value...])
#   One GoogleTest program from every .cpp in the given folders, run by CTest
#   with VANTREL_LIBRARY pointing at the staged install root and TZ fixed.
#   PROPERTIES are further CTest properties of every test (RESOURCE_LOCK ...).
function(vantrel_test name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PROPERTIES" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(srcs)
  foreach(d ${ARG_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_executable(${name} ${srcs})
  # With VANTREL_TEST_UNITY a test program's files are compiled in batches:
  # much of what a file instantiates is the same in every file of a program.
  # A file whose local names meet another's is listed in
  # VANTREL_TEST_UNITY_APART and compiled on its own.
  if(VANTREL_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(f ${srcs})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
      if(rel IN_LIST VANTREL_TEST_UNITY_APART)
        set_source_files_properties(${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantrel_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  vantrel_test_code(${name})
  add_dependencies(${name} vantrel_stage)
  # GoogleTest's headers are half of a test file's compile time: with
  # VANTREL_TEST_PCH they are compiled once, with the test support library.
  vantrel_test_pch(${name})
  target_compile_definitions(${name} PRIVATE
    VANTREL_STAGE_DIR="${VANTREL_STAGE}"
    VANTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VANTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VANTREL_LIBRARY=${VANTREL_STAGE};TZ=UTC;LC_ALL=C" ${ARG_PROPERTIES})
endfunction()
