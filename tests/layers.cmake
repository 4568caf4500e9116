# Reads every source under src/ and fails when an include points to a higher floor or
# sideways to a folder its floor does not allow. A folder is named by its place in the
# tree: core/<subsystem>, gui/<subsystem>, or print, app, cli.
#
# Floors, bottom to top:
#   core: base; the formats (blanks, permit, refbooks); workspace; render; output; journal;
#         the safety check of permits, over the journal's numbers
#   print: over the whole core
#   gui: the kit; the subsystems' windows (output before journal, whose tab exports);
#        the permit screen, which composes the others
#   the shells: app (the program) and cli (zvq, never the windows)
# Each folder lists the folders it may include besides itself.
set(core_base "")
set(core_blanks core/base)
set(core_permit core/base)
set(core_refbooks core/base)
set(core_workspace core/base core/blanks)
set(core_render ${core_workspace} core/permit core/workspace)
set(core_output ${core_render} core/render)
set(core_journal ${core_output} core/output)
set(core_safety ${core_journal} core/journal)
set(core core/base core/blanks core/permit core/refbooks core/workspace core/render
         core/output core/journal core/safety)

set(print ${core})

set(gui_kit core/base)
set(gui_windows ${core} print gui/kit)
set(gui_blanks ${gui_windows})
set(gui_refbooks ${gui_windows})
set(gui_render ${gui_windows})
set(gui_workspace ${gui_windows})
set(gui_output ${gui_windows})
set(gui_journal ${gui_windows} gui/output)
set(gui_permit ${gui_windows} gui/blanks gui/refbooks gui/render gui/output)
set(gui gui/kit gui/blanks gui/refbooks gui/render gui/workspace gui/output gui/journal
        gui/permit)

set(app ${core} print ${gui})
set(cli ${core} print)

# The folder a path belongs to: two levels inside a wing, one for the rest.
function(folder_of path out)
  if(path MATCHES "^(core|gui)/[a-z0-9_]+/")
    string(REGEX MATCH "^[a-z]+/[a-z0-9_]+" folder ${path})
  else()
    string(REGEX MATCH "^[a-z0-9_]+" folder ${path})
  endif()
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.cpp ${SRC}/*.h)
set(faults "")
foreach(file IN LISTS sources)
  folder_of(${file} folder)
  string(REPLACE "/" "_" key "${folder}")
  if(NOT DEFINED ${key})
    list(APPEND faults "${file}: folder '${folder}' has no floor")
    continue()
  endif()
  set(allowed ${${key}})
  file(STRINGS ${SRC}/${file} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" target ${line})
    folder_of(${target} floor)
    if(floor STREQUAL folder)
      continue()
    endif()
    list(FIND allowed ${floor} at)
    if(at EQUAL -1)
      list(APPEND faults "${file} includes ${target}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that point to a higher floor or sideways:\n  ${text}")
endif()
