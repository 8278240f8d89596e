# The record that `make uninstall` works from, kept in the build folder by every
# `cmake --install` (and so `make install`): the files installed and the folders that
# the install had to make, each where it was made, DESTDIR included. Each install adds
# to the record, so an uninstall removes what every install from this build put there.
#
# Run twice by the install rules: with VITRINE_INSTALL_STEP "begin", before the first
# file goes in, to note the folders that do not exist yet; with "end" to note the files.
# CPack runs the install into a staging folder of its own, not as a script: it is not
# noted, so that an uninstall never takes away what a package installed.
if(NOT DEFINED CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

function(vitrine_add_to_record record entries)
  set(lines "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" lines)
  endif()
  list(APPEND lines ${entries})
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n" text)
  file(WRITE "${record}" "${text}\n")
endfunction()

if(VITRINE_INSTALL_STEP STREQUAL "begin")
  set(made "")
  foreach(folder IN LISTS VITRINE_INSTALL_FOLDERS)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    cmake_path(NORMAL_PATH folder)
    string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
    while(NOT folder STREQUAL "/" AND NOT EXISTS "$ENV{DESTDIR}${folder}")
      list(APPEND made "$ENV{DESTDIR}${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  vitrine_add_to_record("${VITRINE_RECORD_DIR}/install_folders.txt" "${made}")
else()
  set(files "")
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND files "$ENV{DESTDIR}${file}")
  endforeach()
  vitrine_add_to_record("${VITRINE_RECORD_DIR}/install_files.txt" "${files}")
endif()
