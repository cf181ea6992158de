# vantrel_add_module(<target> SOURCES <files...> LIBRARIES <libs...>)
#
# Builds a loadable module the way the game module is built: it keeps its own
# copy of every static library it links (their symbols stay local), binds its
# own references to itself (-Bsymbolic) and exports exactly one symbol,
# GetGameAPI. The output is "<target>.so" with no "lib" prefix.
function(vantrel_add_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE
    -Wl,-Bsymbolic
    -Wl,--exclude-libs,ALL
    -Wl,--no-undefined
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/module-exports.map)
endfunction()
