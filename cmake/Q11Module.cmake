# The libraries of src/, made by globs: no CMake edit is needed for a new file.
#
# Every module folder src/<module>/ (in Q11_MODULE_ORDER) gives two static libraries:
#   q11_<module>     its engine: every source of the folder outside ui/ (rules, computations,
#                    file formats, protocols). Links Qt Core and the engines below it, plus what
#                    Q11_LINKS_<module> names (Qt6::Gui only where it paints into images). Never
#                    Qt Widgets: an engine is testable without a window.
#   q11_<module>_ui  its widgets: every source under src/<module>/ui/. Links Qt Widgets, its own
#                    engine and every library below it.
# src/platform/ is cut one level deeper: each subfolder is a module of its own (q11_platform_db,
# q11_platform_ini, ... and q11_platform_<part>_ui for a ui/ inside it). A part links Qt Core and
# only what Q11_LINKS_platform_<part> names (other parts, Qt Gui, system libraries).
# src/app/ is the composition root: one library q11_app that links every library.
# A folder without a .cpp makes no library (its headers are still found through src/).
#
# A file named main.cpp never joins a library: it belongs to a program, declared in the top-level
# CMakeLists.txt with q11_add_program(<name> <path of main.cpp> <libraries>), so a folder can hold
# both shared code and a program's entry point (src/sync/server/main.cpp for q11-server).
#
# Includes point downwards only (platform <- core <- uikit <- shell <- modules <- app) and never
# from an engine into a ui folder: tests/app/LayeringTest.cpp checks every include of src/.

set(Q11_ENGINE_LIBRARIES "")
set(Q11_UI_LIBRARIES "")

# Sources below dir (a path under the project), main.cpp files left out.
function(_q11_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Makes static library q11_<name> from sources when one of them is a .cpp; made tells whether.
function(_q11_library name sources made)
  list(FILTER sources INCLUDE REGEX ".")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    set(${made} FALSE PARENT_SCOPE)
    return()
  endif()
  add_library(q11_${name} STATIC ${sources})
  target_include_directories(q11_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(q11_${name} PRIVATE ${Q11_WARNINGS})
  target_link_libraries(q11_${name} PUBLIC Qt6::Core ${ARGN} ${Q11_LINKS_${name}})
  set(${made} TRUE PARENT_SCOPE)
endfunction()

# The engine and ui libraries of the folder dir, named q11_<name> and q11_<name>_ui; the
# engine links the libraries in lower (a platform part: none but its own list).
function(_q11_engine_and_ui name dir lower)
  _q11_sources(all ${dir})
  set(engine ${all})
  list(FILTER engine EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${dir}/ui/")
  _q11_library(${name} "${engine}" made ${lower})
  if(made)
    list(APPEND Q11_ENGINE_LIBRARIES q11_${name})
  endif()
  _q11_sources(ui ${dir}/ui)
  _q11_library(${name}_ui "${ui}" made ${Q11_ENGINE_LIBRARIES} ${Q11_UI_LIBRARIES} Qt6::Widgets)
  if(made)
    list(APPEND Q11_UI_LIBRARIES q11_${name}_ui)
  endif()
  set(Q11_ENGINE_LIBRARIES ${Q11_ENGINE_LIBRARIES} PARENT_SCOPE)
  set(Q11_UI_LIBRARIES ${Q11_UI_LIBRARIES} PARENT_SCOPE)
endfunction()

# The libraries of src/<module>/ (see the top of this file).
function(q11_add_module module)
  if(module STREQUAL "platform")
    file(GLOB parts LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/*)
    foreach(part IN LISTS parts)
      if(IS_DIRECTORY ${part})
        get_filename_component(part ${part} NAME)
        _q11_engine_and_ui(platform_${part} src/platform/${part} "")
      endif()
    endforeach()
  elseif(module STREQUAL "app")
    _q11_sources(all src/app)
    _q11_library(app "${all}" made ${Q11_ENGINE_LIBRARIES} ${Q11_UI_LIBRARIES} Qt6::Widgets)
  else()
    _q11_engine_and_ui(${module} src/${module} "${Q11_ENGINE_LIBRARIES}")
  endif()
  set(Q11_ENGINE_LIBRARIES ${Q11_ENGINE_LIBRARIES} PARENT_SCOPE)
  set(Q11_UI_LIBRARIES ${Q11_UI_LIBRARIES} PARENT_SCOPE)
endfunction()

# q11_add_program(<name> <main.cpp under the project> <libraries...>): an executable.
function(q11_add_program name main)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/${main})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_compile_options(${name} PRIVATE ${Q11_WARNINGS})
endfunction()
