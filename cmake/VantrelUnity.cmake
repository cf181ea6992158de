# Unity builds: a target's sources compiled a batch at a time, each batch one
# generated source that includes them. Most of a source's compile time goes
# to the headers it reads and the inline code they instantiate (GoogleTest's
# and the engine's templates under the sanitizers); a batch pays for them once.
#
# CMake's own unity build names the sources by absolute paths, which differ
# between clones and would miss the shared compiler cache; the batches here
# name them relative to the project root, which is on every include path.
# Sources that declare a file-local name another source of the batch declares
# too go to different batches (cmake/unity_batches.py), so a helper never
# clashes with, or silently overloads, another file's helper of the same name.
#
# The batches are formed when CMake runs (scripts/test.sh always runs it): a
# source edited since to declare a name another source of its batch declares
# stops compiling until CMake runs again, which regroups it. Running CMake on
# every edit instead would cost more than it saves.
#
# A source keeps its own compile when it has definitions, options or include
# folders of its own (a path in the build, a sanitizer check left out), when
# it reads no precompiled header of its target (SKIP_PRECOMPILE_HEADERS), or
# when it is marked SKIP_UNITY_BUILD_INCLUSION.

option(VANTREL_UNITY_BUILD "Compile sources in batches (unity build)" ON)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# A change to the grouping reruns CMake, which regroups.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/unity_batches.py
  ${CMAKE_CURRENT_LIST_DIR}/precompiled_clashes.py)

# vantrel_unity_build(<target> SIZE <sources per batch> [ORDERED] [OWN_OPTIONS])
# Batches the target's sources once the whole project is configured (so
# sources and source properties added later count). ORDERED keeps the sources
# in their listed order, batching runs of neighbours only: for code whose
# static initialisers must run in that order. Without it a source joins the
# first batch it fits. With OWN_OPTIONS a source whose only setting of its own
# is its compile options (a sanitizer check left out) shares a batch with
# sources of the same options, compiled with them, instead of compiling alone.
function(vantrel_unity_build target)
  cmake_parse_arguments(ARG "ORDERED;OWN_OPTIONS" "SIZE" "" ${ARGN})
  if(NOT VANTREL_UNITY_BUILD)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VANTREL_UNITY_TARGETS "${target}|${ARG_SIZE}|${ARG_ORDERED}|${ARG_OWN_OPTIONS}")
endfunction()

# vantrel_unity_build_libraries(<target>...)
# The engine's static libraries, in batches of neighbouring sources in their
# listed order (ORDERED), as the game module's objects are
# (game/CMakeLists.txt). No static initialiser reads another source's static
# objects (those that register themselves, cvars, event definitions and type
# records, link into lists whose heads need no initialiser); in a static
# library the order decides only the order in which the engine's static cvars
# register.
# Eight sources a batch: the optimiser and the sanitizers' instrumentation
# work through each batch's code in one process, and a change to one source
# rebuilds its batch.
function(vantrel_unity_build_libraries)
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      vantrel_unity_build(${target} SIZE 8 ORDERED)
    endif()
  endforeach()
endfunction()

# Runs a script of this folder; the lines it prints, as a list.
function(_vantrel_run_script result what script)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/${script} ${ARGN}
    OUTPUT_VARIABLE output RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "${what} failed")
  endif()
  string(REPLACE "\n" ";" output "${output}")
  set(${result} "${output}" PARENT_SCOPE)
endfunction()

# vantrel_precompile_headers(<target> <header>...)
# A precompiled header of the target's own, of project headers (named as the
# sources name them, relative to the project root, so that the compiler
# cache sees the same text in every clone) that nearly all of its sources
# read: a batch then loads them instead of parsing them, which is most of a
# small batch's compile time. Built with the target's own flags, every
# sanitizer check included, so the code compiles as it did without it.
# A source keeps its own compile without the header when it has definitions,
# options or include folders of its own (the header was built without them),
# or when it declares a name the header declares and the source never reads
# (cmake/precompiled_clashes.py). Call it where the target is defined; the
# sources are sorted out once the project is configured.
function(vantrel_precompile_headers target)
  set(quoted "")
  foreach(header IN LISTS ARGN)
    list(APPEND quoted "\"${header}\"")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${quoted})
  set_property(TARGET ${target} PROPERTY VANTREL_PRECOMPILED_HEADERS ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VANTREL_PRECOMPILED_TARGETS ${target})
  vantrel_cache_precompiled_compiles(${target})
endfunction()

# vantrel_cache_precompiled_compiles(<target>)
# The compiler cache takes a compile that reads a precompiled header only
# when it may overlook the header's macros and time macros; the launcher
# (cmake/ccache-precompiled.sh) relaxes those rules for such compiles alone.
function(vantrel_cache_precompiled_compiles target)
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "sh;${PROJECT_SOURCE_DIR}/cmake/ccache-precompiled.sh;${CCACHE_PROGRAM}")
  endif()
endfunction()

# Marks the target's sources with options of their own, writes the list of
# the others that precompiled_clashes.py reads and returns its job line.
function(_vantrel_precompiled_job target result)
  get_target_property(headers ${target} VANTREL_PRECOMPILED_HEADERS)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(listed "")
  foreach(source IN LISTS sources)
    set(path "${source}")
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${source_dir}/${path}")
    endif()
    cmake_path(NORMAL_PATH path)
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$" OR NOT path MATCHES "^${PROJECT_SOURCE_DIR}/")
      continue()
    endif()
    set(own FALSE)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    if(own)
      set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    else()
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
      string(APPEND listed "${relative}\n")
    endif()
  endforeach()
  set(list_file "${binary_dir}/${target}_precompiled_sources.txt")
  file(WRITE "${list_file}" "${listed}")
  string(REPLACE ";" "|" headers "${headers}")
  set(${result} "${list_file}|${headers}" PARENT_SCOPE)
endfunction()

# The sources that would meet a name of their target's precompiled header
# compile without it: every precompiled target's sources in one run of the
# script, which then reads each header once however many targets read it.
function(_vantrel_precompiled_exceptions)
  get_property(targets GLOBAL PROPERTY VANTREL_PRECOMPILED_TARGETS)
  if(NOT targets)
    return()
  endif()
  set(jobs "")
  foreach(target IN LISTS targets)
    _vantrel_precompiled_job(${target} job)
    string(APPEND jobs "${job}\n")
  endforeach()
  set(jobs_file "${PROJECT_BINARY_DIR}/precompiled_jobs.txt")
  file(WRITE "${jobs_file}" "${jobs}")
  _vantrel_run_script(lines "the precompiled headers' clashes" precompiled_clashes.py ${PROJECT_SOURCE_DIR}
    ${jobs_file})
  foreach(line IN LISTS lines)
    string(REPLACE "|" ";" parts "${line}")
    list(GET parts 0 number)
    list(GET parts 1 relative)
    list(GET targets ${number} target)
    set_property(SOURCE "${PROJECT_SOURCE_DIR}/${relative}" TARGET_DIRECTORY ${target}
      PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()

# Whether the source's only setting of its own is its compile options (the
# precompiled header it then skips aside): it may share a batch with sources
# of the same options.
function(_vantrel_unity_own_options target source result)
  set(${result} "" PARENT_SCOPE)
  if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR NOT source MATCHES "^${PROJECT_SOURCE_DIR}/")
    return()
  endif()
  foreach(property COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION
      HEADER_FILE_ONLY GENERATED)
    get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  get_source_file_property(options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
  if(options)
    set(${result} "${options}" PARENT_SCOPE)
  endif()
endfunction()

function(_vantrel_unity_eligible target source result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR NOT source MATCHES "^${PROJECT_SOURCE_DIR}/")
    return()
  endif()
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
      SKIP_UNITY_BUILD_INCLUSION SKIP_PRECOMPILE_HEADERS HEADER_FILE_ONLY GENERATED)
    get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Writes the list of the target's sources the batching reads and returns its
# job line (see cmake/unity_batches.py).
function(_vantrel_unity_job target size ordered own_options result)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(folder "${binary_dir}/${target}_unity")
  set(listed "")
  set(absolute_sources "")
  set(option_sets "")
  foreach(source IN LISTS sources)
    set(path "${source}")
    if(NOT source MATCHES "^\\$<" AND NOT IS_ABSOLUTE "${source}")
      set(path "${source_dir}/${source}")
    endif()
    cmake_path(NORMAL_PATH path)
    list(APPEND absolute_sources "${path}")
    _vantrel_unity_eligible(${target} "${path}" eligible)
    set(options "")
    if(NOT eligible AND own_options)
      _vantrel_unity_own_options(${target} "${path}" options)
    endif()
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    if(eligible)
      string(APPEND listed "${relative}\n")
    elseif(options)
      # The options' group: their set's place among the target's sets.
      string(REPLACE ";" " " key "${options}")
      list(FIND option_sets "${key}" group)
      if(group LESS 0)
        list(LENGTH option_sets group)
        list(APPEND option_sets "${key}")
      endif()
      string(APPEND listed "${relative}|${group}\n")
    else()
      string(APPEND listed "-\n")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY VANTREL_UNITY_SOURCES "${absolute_sources}")
  file(MAKE_DIRECTORY "${folder}")
  file(WRITE "${folder}/sources.txt" "${listed}")
  set(mode packed)
  if(ordered)
    set(mode ordered)
  endif()
  set(${result} "${mode}|${folder}|${size}|${folder}/sources.txt" PARENT_SCOPE)
endfunction()

# Puts the target's batches, lines "<batch source or ->|<source>...", in
# place of their sources. A batch of sources with options of their own is
# compiled with them (its sources all have the same).
function(_vantrel_unity_apply target batches)
  get_target_property(absolute_sources ${target} VANTREL_UNITY_SOURCES)
  # Each batch takes the place of its first source.
  foreach(batch IN LISTS batches)
    string(REPLACE "|" ";" parts "${batch}")
    list(POP_FRONT parts unity first)
    if(NOT unity STREQUAL "-")
      foreach(property COMPILE_OPTIONS SKIP_PRECOMPILE_HEADERS)
        get_source_file_property(value "${PROJECT_SOURCE_DIR}/${first}" TARGET_DIRECTORY ${target} ${property})
        if(value)
          set_property(SOURCE "${unity}" TARGET_DIRECTORY ${target} PROPERTY ${property} "${value}")
        endif()
      endforeach()
      set(replacement_${first} "${unity}")
      foreach(other IN LISTS parts)
        set(replacement_${other} "-")
      endforeach()
    endif()
  endforeach()
  set(batched "")
  foreach(path IN LISTS absolute_sources)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    if(DEFINED replacement_${relative})
      if(NOT replacement_${relative} STREQUAL "-")
        list(APPEND batched "${replacement_${relative}}")
      endif()
    else()
      list(APPEND batched "${path}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${batched})
endfunction()

# Called once at the end of the top-level CMakeLists.txt.
function(vantrel_apply_unity_builds)
  _vantrel_precompiled_exceptions()
  get_property(entries GLOBAL PROPERTY VANTREL_UNITY_TARGETS)
  # Every target's batches in one run of the script, which then reads each
  # header once however many targets read it.
  set(jobs "")
  set(targets "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 size)
    list(LENGTH entry count)
    set(ordered FALSE)
    set(own_options FALSE)
    if(count GREATER 2)
      list(GET entry 2 ordered)
    endif()
    if(count GREATER 3)
      list(GET entry 3 own_options)
    endif()
    _vantrel_unity_job(${target} ${size} "${ordered}" "${own_options}" job)
    string(APPEND jobs "${job}\n")
    list(APPEND targets ${target})
  endforeach()
  if(NOT targets)
    return()
  endif()
  set(jobs_file "${PROJECT_BINARY_DIR}/unity_jobs.txt")
  file(WRITE "${jobs_file}" "${jobs}")
  _vantrel_run_script(lines "unity batches" unity_batches.py ${PROJECT_SOURCE_DIR} ${jobs_file})
  foreach(line IN LISTS lines)
    string(FIND "${line}" "|" bar)
    string(SUBSTRING "${line}" 0 ${bar} number)
    math(EXPR rest "${bar} + 1")
    string(SUBSTRING "${line}" ${rest} -1 batch)
    list(APPEND batches_${number} "${batch}")
  endforeach()
  set(number 0)
  foreach(target IN LISTS targets)
    _vantrel_unity_apply(${target} "${batches_${number}}")
    math(EXPR number "${number} + 1")
  endforeach()
endfunction()
