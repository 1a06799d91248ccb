# The include rules of one module layer, checked on its files before it is
# compiled (cmake -DCONFIG=<file> -P check_layer_includes.cmake).
#
# CONFIG sets LAYER (the layer's folder), ALLOWED (the folders it may include:
# its own and those of the layers it links), LAYERS (every layer folder of the
# module), FILES (the files to check) and STAMP (written when all hold).
#
# Refused, each with the file and the include named:
# - an include whose path has a ".." segment: the include roots hold only what
#   a layer may see, and a path that climbs out of its folder would reach the
#   source tree behind them;
# - an include of a layer folder the layer does not link.
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

set(failures 0)
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "[\"<]([^\">]*)[\">]")
      continue()
    endif()
    set(path ${CMAKE_MATCH_1})
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      message(SEND_ERROR "${file}: #include \"${path}\" climbs out of its folder; include from the layer roots")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" first "${path}")
    if(first IN_LIST LAYERS AND NOT first IN_LIST ALLOWED)
      message(SEND_ERROR "${file}: #include \"${path}\" uses the layer ${first}/, which ${LAYER}/ does not link")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures EQUAL 0 AND DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
