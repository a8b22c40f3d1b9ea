# Shows each rule of CheckLayers.cmake firing: every case writes a small tree
# whose one include breaks one rule (or breaks none) and runs the check on it.
# Run as: cmake -DCHECK=<CheckLayers.cmake> -DWORK_DIR=<scratch folder> -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
set(cases 0)

# rix_case(name "expected text, empty when the tree passes" path content [path content ...])
# A file named in an include but not given is made empty, so that the
# include resolves in the tree.
function(rix_case name expected)
  math(EXPR n "${cases} + 1")
  set(cases ${n} PARENT_SCOPE)
  set(tree "${WORK_DIR}/case${n}")
  file(REMOVE_RECURSE "${tree}")
  # Headers the cases include, so that their includes resolve in the tree.
  foreach(h common/b.h editor/core/state.h editor/core/view.h editor/screen/screen.h editor/text/line_rec.h
           common/testing/headless.h)
    file(WRITE "${tree}/${h}" "")
  endforeach()
  set(args ${ARGN})
  list(LENGTH args count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} path)
    list(GET args ${j} content)
    file(WRITE "${tree}/${path}" "${content}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK} RESULT_VARIABLE rc ERROR_VARIABLE err
                  OUTPUT_QUIET)
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      set(failures "${failures}\n${name}: the check failed a tree that keeps every rule:\n${err}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures "${failures}\n${name}: the check passed; expected \"${expected}\"" PARENT_SCOPE)
  else()
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      set(failures "${failures}\n${name}: expected \"${expected}\" in:\n${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

rix_case("a tree that keeps every rule" ""
  common/a.cpp "#include <unistd.h>\n#include <sys/stat.h>\n#include \"common/b.h\"\n#include \"b.h\""
  editor/core/v.cpp "#include <string>\n#include <cstdio>\n#include \"common/b.h\"\n#include \"state.h\""
  editor/screen/s.cpp "#include \"editor/text/line_rec.h\""
  editor/text/f.cpp "#include <emmintrin.h>\n#include \"editor/core/state.h\"\n#include \"line_rec.h\""
  editor/core/tests/t.cpp "#include <unistd.h>\n#include \"common/testing/headless.h\""
  build/x.cpp "#include \"editor/core/state.h\"")
rix_case("a relative include that climbs into the editor" "common/tabs.cpp: #include \"../editor/core/state.h\" (common may not include editor/core)"
  common/tabs.cpp "#include \"../editor/core/state.h\"")
rix_case("the editor through angle brackets" "common/x.cpp: #include <editor/core/state.h> (common may not include editor/core)"
  common/x.cpp "#include <editor/core/state.h>")
rix_case("a host header in the editor" "editor/core/view.cpp: #include <unistd.h> (editor/core may not include the system header unistd.h)"
  editor/core/view.cpp "#include <unistd.h>")
rix_case("a sys/ header in the files layer" "editor/files/x.cpp: #include <sys/stat.h> (editor/files may not include the system header sys/stat.h)"
  editor/files/x.cpp "#include <sys/stat.h>")
rix_case("curses in the shell layer" "(editor/shell may not include the system header curses.h)"
  editor/shell/x.cpp "#include <curses.h>")
rix_case("test code in a program" "editor/files/y.cpp: #include \"common/testing/headless.h\" (editor/files may not include common/testing)"
  editor/files/y.cpp "#include \"common/testing/headless.h\"")
rix_case("the screen layer reading the editor's state" "(editor/screen may not include editor/core)"
  editor/screen/s.cpp "#include \"editor/core/state.h\"")
rix_case("the text layer reaching the screen" "editor/text/t.cpp: #include \"editor/screen/screen.h\" (editor/text may not include editor/screen)"
  editor/text/t.cpp "#include \"editor/screen/screen.h\"")
rix_case("the text layer reaching the commands" "(editor/text may not include editor/core)"
  editor/text/t.cpp "#include \"editor/core/view.h\"")
rix_case("a host header in the text layer" "(editor/text may not include the system header fcntl.h)"
  editor/text/t.cpp "#include <fcntl.h>")
rix_case("the configuration reaching the editor" "(config may not include editor/core)"
  config/c.cpp "#include \"editor/core/state.h\"")
rix_case("the customizer reaching the editor" "(customizer may not include editor/core)"
  customizer/c.cpp "#include \"editor/core/state.h\"")
rix_case("a platform test reaching the editor" "(common/tests may not include editor/core)"
  common/tests/t.cpp "#include \"editor/core/state.h\"")
rix_case("a folder without a rule" "newdir/x.cpp: the folder 'newdir' has no rule"
  newdir/x.cpp "#include <string>")

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures)
  message(FATAL_ERROR "The layer check does not keep its rules:${failures}")
endif()
message(STATUS "${cases} layer check cases: each rule fires and a clean tree passes")
