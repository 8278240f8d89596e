# Fails when a file of a layer includes a header of a layer that it may not use: the
# first folder of each `#include "folder/..."` (or the name of a header at the top of
# src/) must be one of ALLOWED. Run as a script before each layer library builds:
#   cmake -D LAYER=sort -D ALLOWED=sort,storage,console -D FILES=a.cpp,b.hpp
#         -D STAMP=sort.checked -P check_includes.cmake
# The lists come comma-separated, so that the build tools pass them as one argument.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" files "${FILES}")
list(JOIN allowed ", " allowed_text)

set(wrong "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]*)[^\"]*\".*" "\\1" area "${line}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*(\"[^\"]*\").*" "\\1" header "${line}")
    if(NOT area IN_LIST allowed)
      string(APPEND wrong "\n  ${file}: #include ${header}: the ${LAYER} layer may include only ${allowed_text}")
    endif()
  endforeach()
endforeach()

if(wrong)
  file(REMOVE "${STAMP}")
  message(FATAL_ERROR "An include against the layers:${wrong}")
endif()
file(WRITE "${STAMP}" "")
