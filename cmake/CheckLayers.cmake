# Fails when a lower layer includes a header of the editor (common/ and
# config/ are shared with the customizer, and the customizer uses only
# them), when a program's source includes test code, or when the editor's
# screen layer includes the editor's state.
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

# The programs link no test code: nothing outside the tests, the test
# library itself and the benchmarks includes a header of common/testing.
file(GLOB_RECURSE files "${SOURCE_DIR}/common/*.cpp" "${SOURCE_DIR}/common/*.h" "${SOURCE_DIR}/config/*.cpp"
  "${SOURCE_DIR}/config/*.h" "${SOURCE_DIR}/editor/*.cpp" "${SOURCE_DIR}/editor/*.h" "${SOURCE_DIR}/customizer/*.cpp"
  "${SOURCE_DIR}/customizer/*.h")
foreach(f ${files})
  if(f MATCHES "/tests/|/common/testing/")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]common/testing/")
  foreach(l ${lines})
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
    string(STRIP "${l}" l)
    list(APPEND bad "${rel}: ${l} (test code in a program)")
  endforeach()
endforeach()

# The screen layer reads no editor state: of the editor it includes only its
# own headers and the line record's type.
file(GLOB files "${SOURCE_DIR}/editor/screen/*.cpp" "${SOURCE_DIR}/editor/screen/*.h")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]editor/")
  foreach(l ${lines})
    if(NOT l MATCHES "editor/screen/|editor/core/line_rec\\.h")
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
      string(STRIP "${l}" l)
      list(APPEND bad "${rel}: ${l} (the screen layer reaching the editor)")
    endif()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "A layer includes what it must not:\n  ${text}")
endif()
