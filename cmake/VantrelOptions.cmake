# Compiler settings shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# The math kernels' precision rules assume that no multiply-add is fused and
# that no fast-math reassociation happens.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

set(VANTREL_POINTER_CHECKS null,alignment,object-size,pointer-overflow,vptr)
if(VANTREL_SANITIZE)
  # Float-to-int conversions of values out of range are undefined too; GCC's
  # "undefined" group leaves their check out, clang's has it.
  set(VANTREL_UB_CHECKS undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(VANTREL_UB_CHECKS undefined,float-cast-overflow)
  endif()
  add_compile_options(-fsanitize=address,${VANTREL_UB_CHECKS} -fno-omit-frame-pointer
    -fno-sanitize-recover=${VANTREL_UB_CHECKS})
  add_link_options(-fsanitize=address,${VANTREL_UB_CHECKS})
  # UndefinedBehaviorSanitizer's checks on each use of a pointer
  # (VANTREL_POINTER_CHECKS: null, alignment, object size, pointer overflow,
  # the dynamic type of a polymorphic object) cost a fifth to a third of the
  # product's compile time and as much of the run time of the game's frames,
  # where the address checks already guard every access: a read or write
  # past an object, of a freed one or through a null pointer is reported
  # where it happens. The default test build leaves them out, so that a fresh
  # two-core machine builds and runs the suite in its half hour; it keeps the
  # checks of arithmetic, shifts, array bounds, enums, conversions and
  # returns. VANTREL_SANITIZE_POINTERS puts them back (the dynamic-type check
  # cannot see the engine's types from the game module: the module's calls
  # on engine objects are marked to go without it).
  if(NOT VANTREL_SANITIZE_POINTERS)
    add_compile_options(-fno-sanitize=${VANTREL_POINTER_CHECKS})
  endif()
endif()

# Test code (the test programs and the fuzz targets' replays) under the
# sanitizers is compiled without AddressSanitizer's instrumentation and
# without the UndefinedBehaviorSanitizer's checks on each use of a pointer
# (VANTREL_POINTER_CHECKS: null, alignment, object size, pointer overflow, the
# dynamic type of a polymorphic object); it keeps the UndefinedBehaviorSanitizer's
# checks of arithmetic, shifts, array bounds, enums, conversions and returns.
# GoogleTest's assertions and the fixtures' templates go through pointers and
# stack temporaries everywhere: the instrumentation of each access was about
# a third of a test source's compile time, and the pointer checks nearly half
# of what was left. The sanitizers guard the code under test: the product's
# code keeps the address checks, also where a test program compiles a product
# source itself (vantrel_keep_product_checks in tests/CMakeLists.txt), and the
# runtime still watches every allocation, so a test that frees twice or hands
# the product a dangling or short buffer is still reported where the product
# reads it.
#
# In a unity batch each test source is an included file, and GCC warns when
# a test class derives from a fixture in that file's anonymous namespace
# (-Wsubobject-linkage). The batch is one translation unit, so no other unit
# can see either class: the warning says nothing there.
set(VANTREL_TEST_CODE_OPTIONS -Wno-subobject-linkage)
if(VANTREL_SANITIZE)
  # Test code that must know whether the program runs under AddressSanitizer
  # asks VANTREL_ADDRESS_SANITIZER, since the compiler's own macro is gone.
  list(APPEND VANTREL_TEST_CODE_OPTIONS -fno-sanitize=address,${VANTREL_POINTER_CHECKS}
    -DVANTREL_ADDRESS_SANITIZER=1)
endif()

# Linking is a large part of the test build: dozens of test programs, each
# with the engine's libraries and the sanitizers' debug information. lld
# links them several times faster than the default linker; a machine without
# it (scripts/setup-deps.sh installs it) keeps the default.
option(VANTREL_FAST_LINKER "Link with lld when it is installed" ON)
if(VANTREL_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VANTREL_HAS_LLD)
  if(VANTREL_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
