# Fails when a lower layer includes a header of the editor: common/ and
# config/ are shared with the customizer, and the customizer uses only them.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
set(bad "")
foreach(layer common config customizer)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.h")
  foreach(f ${files})
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]editor/")
    foreach(l ${lines})
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
      string(STRIP "${l}" l)
      list(APPEND bad "${rel}: ${l}")
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "A layer below the editor includes an editor header:\n  ${text}")
endif()
