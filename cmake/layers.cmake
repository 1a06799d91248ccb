# The module's layers as targets, and the include roots that hold their rules.
#
# Every layer folder of the module (oru/, trace/, content_filtering/, module/)
# is one static position-independent library. A layer does not compile with
# the repository root on its include path: it gets an include root of its own
# in the build tree that holds only its folder (a link to it), and it sees the
# folders of the layers it links through theirs. An include of a folder the
# layer may not use does not resolve, and the build fails:
#
#   heurap_module ──► heurap_content_filtering ──► heurap_oru
#                                    └───────────► heurap_trace
#
# The public interface headers (what a host needs) are staged apart, file by
# file, into one more root: heurap_interfaces, the only module headers the
# host library, the command-line host and the examples see.
#
# Each set of headers is also compiled once more in a check of its own
# (<target>_header_check), so that a header that no source includes still
# holds its layer's rules.
#
# The include roots are links to the real folders, so an include that climbs
# out of one ("../../content_filtering/...") would still resolve. Before a
# layer is compiled, a build step (<target>_include_check,
# check_layer_includes.cmake) reads every include of its files and fails the
# build on a path with a ".." segment, or on a layer folder the layer does not
# link: each layer's target names every layer it includes.

# The roots are staged afresh on every configure, so that nothing a list no
# longer names stays visible.
set(HEURAP_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include_roots)
file(REMOVE_RECURSE ${HEURAP_INCLUDE_ROOTS})

# heurap_stage_link(LINK TARGET): LINK, in the build tree, points at TARGET.
function(heurap_stage_link link target)
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# heurap_include_root(ROOT_VAR NAME FOLDER...): an include root named NAME that
# holds only the given folders of the source tree; its path goes to ROOT_VAR.
function(heurap_include_root root_var name)
  set(root ${HEURAP_INCLUDE_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    heurap_stage_link(${root}/${folder} ${PROJECT_SOURCE_DIR}/${folder})
  endforeach()
  set(${root_var} ${root} PARENT_SCOPE)
endfunction()

# heurap_header_check(TARGET HEADER...): one source that includes every
# HEADER (as written in an include), compiled with what TARGET's users see.
function(heurap_header_check target)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_header_check.cpp)
  set(content "// Every header of ${target}, compiled with what its users see.\n")
  foreach(header IN LISTS ARGN)
    string(APPEND content "#include \"${header}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${source} CONTENT "${content}" @ONLY)
  add_library(${target}_header_check OBJECT ${source})
  target_link_libraries(${target}_header_check PRIVATE ${target} heurap_warnings)
endfunction()

# The public interface headers, one target for every host. The layers that
# own them add them with heurap_add_layer's PUBLIC_HEADERS.
# They need C++17 (inline variables), which is their users' requirement too.
heurap_include_root(HEURAP_INTERFACES_ROOT interfaces)
add_library(heurap_interfaces INTERFACE)
target_include_directories(heurap_interfaces INTERFACE
  $<BUILD_INTERFACE:${HEURAP_INTERFACES_ROOT}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(heurap_interfaces INTERFACE cxx_std_17)

# The package version, one more public header: heurap_fake/version.h, generated
# into the interfaces root (HEURAP_FAKE_VERSION_MAJOR, _MINOR, _PATCH, _STRING).
set(HEURAP_VERSION_HEADER heurap_fake/version.h)
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in
               ${HEURAP_INTERFACES_ROOT}/${HEURAP_VERSION_HEADER} @ONLY)

# The module's layer folders, for the include check.
set(HEURAP_LAYER_FOLDERS oru trace content_filtering module)
set(HEURAP_INCLUDE_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.cmake)

# heurap_include_check(TARGET FOLDER ALLOWED FILE...): the build step that
# checks the includes of FILE... (paths relative to the current folder) for
# the layer FOLDER, which may include the folders ALLOWED; TARGET is built
# after it.
function(heurap_include_check target folder allowed)
  set(files)
  foreach(file IN LISTS ARGN)
    list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${target}_include_check.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_include_check.stamp)
  file(CONFIGURE OUTPUT ${config} CONTENT "set(LAYER ${folder})
set(ALLOWED \"${allowed}\")
set(LAYERS \"${HEURAP_LAYER_FOLDERS}\")
set(FILES \"${files}\")
set(STAMP \"${stamp}\")
")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -P ${HEURAP_INCLUDE_CHECK_SCRIPT}
    DEPENDS ${files} ${config} ${HEURAP_INCLUDE_CHECK_SCRIPT}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_include_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_include_check)
endfunction()

# heurap_add_layer(FOLDER SOURCES... HEADERS... PUBLIC_HEADERS... LINK...):
# the library heurap_<FOLDER> from the folder's sources (paths relative to the
# folder), compiled against the folder's own include root and the roots of
# the layers in LINK. LINK is target_link_libraries' list, each entry after
# PUBLIC or PRIVATE: PUBLIC for what the layer's headers include (its users
# compile against it too), PRIVATE for what only its sources use; a layer may
# include the folders of exactly the layers it names there
# (heurap_include_check). PUBLIC_HEADERS are headers of the layer that are
# also public interface headers: they are staged into the interfaces root at
# their path from the repository root, and installed there
# (cmake/install.cmake).
function(heurap_add_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;HEADERS;PUBLIC_HEADERS;LINK")
  set(target heurap_${folder})
  heurap_include_root(root ${folder} ${folder})

  add_library(${target} STATIC ${arg_SOURCES} ${arg_HEADERS} ${arg_PUBLIC_HEADERS})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  target_link_libraries(${target} ${arg_LINK})
  target_link_libraries(${target} PRIVATE heurap_warnings)

  set(allowed ${folder})
  foreach(entry IN LISTS arg_LINK)
    if(entry MATCHES "^heurap_(.+)$" AND CMAKE_MATCH_1 IN_LIST HEURAP_LAYER_FOLDERS)
      list(APPEND allowed ${CMAKE_MATCH_1})
    endif()
  endforeach()
  heurap_include_check(${target} ${folder} "${allowed}" ${arg_SOURCES} ${arg_HEADERS} ${arg_PUBLIC_HEADERS})
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  set(layer_headers)
  foreach(header IN LISTS arg_HEADERS arg_PUBLIC_HEADERS)
    list(APPEND layer_headers ${folder}/${header})
  endforeach()
  heurap_header_check(${target} ${layer_headers})

  foreach(header IN LISTS arg_PUBLIC_HEADERS)
    heurap_stage_link(${HEURAP_INTERFACES_ROOT}/${folder}/${header} ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    set_property(TARGET heurap_interfaces APPEND PROPERTY HEURAP_PUBLIC_HEADERS ${folder}/${header})
  endforeach()
endfunction()
