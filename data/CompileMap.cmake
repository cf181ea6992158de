# cmake -DENGINE=<program> -DDATA_ROOT=<folder holding base/> -DMAP=<name> -P CompileMap.cmake
# Compiles maps/<name>.map with the engine's "dmap" without a window or sound,
# keeps the engine's output in <DATA_ROOT>/<name>.dmap.log, and fails when the
# world file is missing or the compile printed a warning or a leak.
set(proc ${DATA_ROOT}/base/maps/${MAP}.proc)
set(log ${DATA_ROOT}/${MAP}.dmap.log)
file(REMOVE ${proc})
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
set(ENV{ALSOFT_DRIVERS} "null")
execute_process(
  COMMAND ${ENGINE}
    +set fs_basepath ${DATA_ROOT} +set fs_savepath ${DATA_ROOT} +set fs_game base
    +set fs_validateOfficialPaks 0 +set com_skipRenderer 1 +set s_noSound 1 +set win_allowMultipleInstances 1
    +dmap maps/${MAP}.map +quit
  WORKING_DIRECTORY ${DATA_ROOT}
  OUTPUT_FILE ${log}
  ERROR_FILE ${log}.stderr
  RESULT_VARIABLE status)
file(READ ${log} output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dmap of maps/${MAP}.map: the engine stopped with ${status}; see ${log}")
endif()
string(FIND "${output}" "---- dmap ----" dmapStart)
if(dmapStart LESS 0)
  message(FATAL_ERROR "dmap of maps/${MAP}.map did not run; see ${log}")
endif()
string(SUBSTRING "${output}" ${dmapStart} -1 dmapOutput)
string(REGEX MATCH "WARNING[^\n]*|[^\n]*LEAKED[^\n]*|ERROR[^\n]*" problem "${dmapOutput}")
if(problem)
  message(FATAL_ERROR "dmap of maps/${MAP}.map: ${problem}; see ${log}")
endif()
if(NOT EXISTS ${proc})
  message(FATAL_ERROR "dmap of maps/${MAP}.map wrote no ${proc}; see ${log}")
endif()
