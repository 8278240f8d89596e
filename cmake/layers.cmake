# vitrine_layer(NAME [USES layer...] [HEADERS file...]) makes the static library
# vitrine_NAME of the .cpp files in src/NAME/, linked with the layers it uses. Before it
# builds, its sources and headers are checked (check_includes.cmake): they may include
# only headers of their own folder, of the layers named in USES, and the headers at the
# top of src/ that those layers own (HEADERS), so a wrong-way include fails the build.
set(VITRINE_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

function(vitrine_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "USES;HEADERS")
  set(folder ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.hpp)
  foreach(header IN LISTS layer_HEADERS)
    list(APPEND files ${PROJECT_SOURCE_DIR}/src/${header})
  endforeach()
  set_property(GLOBAL PROPERTY vitrine_layer_headers_${name} ${layer_HEADERS})

  set(allowed ${name} ${layer_HEADERS})
  foreach(used IN LISTS layer_USES)
    get_property(used_headers GLOBAL PROPERTY vitrine_layer_headers_${used})
    list(APPEND allowed ${used} ${used_headers})
  endforeach()

  set(stamp ${PROJECT_BINARY_DIR}/layers/${name}.checked)
  list(JOIN allowed "," allowed_arg)
  list(JOIN files "," files_arg)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -D LAYER=${name} -D ALLOWED=${allowed_arg} -D FILES=${files_arg}
            -D STAMP=${stamp} -P ${VITRINE_LAYER_CHECK}
    DEPENDS ${files} ${VITRINE_LAYER_CHECK}
    COMMENT "Checking the includes of the ${name} layer"
    VERBATIM)
  add_custom_target(vitrine_${name}_includes DEPENDS ${stamp})

  add_library(vitrine_${name} STATIC ${sources})
  add_dependencies(vitrine_${name} vitrine_${name}_includes)
  target_include_directories(vitrine_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  list(TRANSFORM layer_USES PREPEND vitrine_ OUTPUT_VARIABLE used_libraries)
  target_link_libraries(vitrine_${name} PUBLIC ${used_libraries})
  vitrine_warnings(vitrine_${name})
endfunction()
