# The layers' includes, as an allowlist: each folder of the tree names the
# folders (or single headers) of the tree it may include and the system
# headers it may include beyond the C++ standard library (headers named
# without ".h", such as <string> or <cstdio>, are open to every folder).
# Includes are resolved as the compiler finds them: "x.h" beside the file
# first (so "../editor/core/state.h" counts as editor/core), then from the
# tree's root; <a/b.h> that names a file of the tree is the tree's too.
# A file in a folder without a rule fails, so that a new folder gets one.
#
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
# cmake/CheckLayersTest.cmake shows each rule firing on a tree of its own.
cmake_minimum_required(VERSION 3.25)

# Host headers: the platform's calls to the operating system and the
# terminal. Only common/ (and its test library) may use them.
set(host_headers "*")

# rix_rule(folder "folders it may include" "system headers it may include")
# Lists are ;-separated; a system header entry is a regular expression.
set(rule_folders "")
function(rix_rule folder includes system)
  set(rule_folders "${rule_folders};${folder}" PARENT_SCOPE)
  set("rule_inc_${folder}" "${includes}" PARENT_SCOPE)
  set("rule_sys_${folder}" "${system}" PARENT_SCOPE)
endfunction()

# The platform: the only code that talks to the host (files, terminal,
# clock, signals, children, memory pages), knowing nothing above it.
rix_rule(common "common" "${host_headers}")
# Test-only code (headless presenter, disk faults): the platform's own, for
# the test programs; no program links it.
rix_rule(common/testing "common;common/testing" "${host_headers}")
# The configuration block and the parameters: on the platform only.
rix_rule(config "common;config" "")
# The customizer: the configuration and the platform, never the editor.
rix_rule(customizer "common;config;customizer" "")
# The editor's core: start-up, the main loop and the commands, the view and
# painting. It calls the files, screen, shell and text layers.
rix_rule(editor/core "common;config;editor/core;editor/files;editor/screen;editor/shell;editor/text" "")
# The file commands, blocks, find, the second file, the journal: they use
# the core's view and editing primitives and the text layer.
rix_rule(editor/files "common;config;editor/core;editor/files;editor/screen;editor/text" "")
# The text: the line store and its change operations, the characters of a
# text in its form, the overflow store and its paging, and the walks through
# the whole text (load and save I/O, the writer, search and replace beyond
# memory, the compare). It reaches neither the commands nor the screen: what
# it must ask of them goes through its hooks (text_hooks.h). One header above
# it is left: editor/core/state.h, whose record Ed holds the two texts
# (Active, Other), the line sizes, the line buffer and the block's ends.
# The CPU's vector intrinsics for the scans and searches.
rix_rule(editor/text "common;config;editor/text;editor/core/state.h" "emmintrin\\.h;immintrin\\.h")
# The screen layer reads no editor state: of the editor only its own headers
# and the line record's type.
rix_rule(editor/screen "common;config;editor/screen;editor/text/line_rec.h" "")
# Commands, the shell, swapping, macros.
rix_rule(editor/shell "common;config;editor/core;editor/screen;editor/shell" "")

# Tests, benchmarks and fuzzers are harness code: they set up the host
# (directories, links, signals, descriptors) around what they test, and
# reach the layer they test, the layers below it, the test library and the
# fixtures of other tests.
set(editor_all "common;common/testing;config;editor/core;editor/files;editor/screen;editor/shell;editor/text")
set(editor_fixtures "common/tests;editor/core/tests;editor/files/tests;editor/screen/tests;editor/shell/tests;editor/text/tests")
rix_rule(common/tests "common;common/testing;common/tests" "*")
rix_rule(config/tests "common;common/testing;config;config/tests" "*")
rix_rule(customizer/tests "common;common/testing;common/tests;config;customizer;customizer/tests" "*")
rix_rule(editor/core/tests "${editor_all};${editor_fixtures}" "*")
rix_rule(editor/files/tests "${editor_all};${editor_fixtures}" "*")
rix_rule(editor/screen/tests "${editor_all};${editor_fixtures}" "*")
rix_rule(editor/shell/tests "${editor_all};${editor_fixtures}" "*")
rix_rule(editor/text/tests "${editor_all};${editor_fixtures}" "*")
rix_rule(bench "bench;${editor_all};${editor_fixtures}" "*")
rix_rule(fuzz "fuzz;${editor_all};editor/core/tests" "*")

# True (in var) when the path `rel` (a folder or a file of the tree) is
# covered by an entry of `allowed`: the folder itself or the very file.
function(rix_allowed var rel allowed)
  get_filename_component(dir "${rel}" DIRECTORY)
  set(${var} FALSE PARENT_SCOPE)
  foreach(a ${allowed})
    if(a STREQUAL dir OR a STREQUAL rel)
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# True when a system header passes a folder's list of expressions ("*": any).
function(rix_system_allowed var header patterns)
  set(${var} FALSE PARENT_SCOPE)
  if(NOT header MATCHES "[./]")  # the C++ standard library: <string>, <cstdio>
    set(${var} TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(p ${patterns})
    if(p STREQUAL "*")
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
    if(header MATCHES "^${p}$")
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(bad "")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
foreach(rel ${files})
  if(rel MATCHES "^(build[^/]*|\\.[^/]*)/")  # build trees and hidden folders
    continue()
  endif()
  get_filename_component(folder "${rel}" DIRECTORY)
  if(NOT folder IN_LIST rule_folders)
    list(APPEND bad "${rel}: the folder '${folder}' has no rule in cmake/CheckLayers.cmake")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(l ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*$" "\\1;\\2" parts "${l}")
    list(GET parts 0 kind)
    list(GET parts 1 name)
    string(STRIP "${l}" shown)
    set(target "")
    if(kind STREQUAL "\"" AND EXISTS "${SOURCE_DIR}/${folder}/${name}")
      cmake_path(SET target NORMALIZE "${folder}/${name}")
    elseif(EXISTS "${SOURCE_DIR}/${name}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${name}")
      cmake_path(SET target NORMALIZE "${name}")
    endif()
    if(target MATCHES "^\\.\\./")
      set(target "")  # outside the tree: a system header after all
    endif()
    if(target)
      rix_allowed(ok "${target}" "${rule_inc_${folder}}")
      if(NOT ok)
        get_filename_component(tdir "${target}" DIRECTORY)
        list(APPEND bad "${rel}: ${shown} (${folder} may not include ${tdir})")
      endif()
    else()
      rix_system_allowed(ok "${name}" "${rule_sys_${folder}}")
      if(NOT ok)
        list(APPEND bad "${rel}: ${shown} (${folder} may not include the system header ${name})")
      endif()
    endif()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "A layer includes what it must not:\n  ${text}")
endif()
