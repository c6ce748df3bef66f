# The layers of the tree and the check that keeps each one to the layers below it.
#
# core/ is a stack of modules, each a static library linking only the ones below it:
#   core            error, result, text and path helpers
#   core/offload    hashing, read-back and the media hash lists of a verified copy  (core)
#   core/mxf/regxml the header metadata reader and the registers' dictionary       (core)
#   core/mxf        the records of an analysed file, track and package identifiers (regxml)
#   core/analysis   collection, grouping, resolution classes                      (mxf)
#   core/naming     the naming engine, the plan and its conflict check            (analysis)
#   core/rollback   plan execution, the rollback file and undo           (naming, offload)
#   core/project_database  the project database (projects, their folders, the app state) (naming)
# The layers of gui/ are described in gui/CMakeLists.txt. A layer may include itself and the
# layers it lists; check_layer.cmake runs before the layer's library compiles, so an include
# against the order fails the build.
set(VESK_CORE_LAYERS core core/offload core/mxf/regxml core/mxf core/analysis core/naming core/rollback core/project_database)
set(VESK_LAYERS ${VESK_CORE_LAYERS}
    gui/ui gui/assets gui/state gui/app gui/components gui/page gui/host tools/vesk-cli)
set(VESK_CHECK_LAYER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)

# vesk_layer_check(<name> FOLDER <folder> [FLAT] [TOOLKIT] MAY_INCLUDE <folders…>)
# Sets <name>_CHECKED to the stamp of the folder's include check; a library lists it among its
# sources so that the check runs (again, whenever a file of the folder changes) before it builds.
# FLAT checks the folder's own files only, for a layer whose subfolders are layers of their own.
function(vesk_layer_check name)
  cmake_parse_arguments(L "FLAT;TOOLKIT" "FOLDER" "MAY_INCLUDE" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${L_FOLDER})
  if(L_FLAT)
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
  else()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
  endif()
  list(JOIN files "|" file_list)
  list(JOIN VESK_LAYERS "|" layer_list)
  list(JOIN L_MAY_INCLUDE "|" may_include)
  string(MAKE_C_IDENTIFIER "${L_FOLDER}" stamp_name)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${stamp_name}.checked)
  set(toolkit OFF)
  if(L_TOOLKIT)
    set(toolkit ON)
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DLAYER=${L_FOLDER} -DFILES=${file_list}
            -DLAYERS=${layer_list} -DMAY_INCLUDE=${may_include} -DTOOLKIT=${toolkit}
            -DSTAMP=${stamp} -P ${VESK_CHECK_LAYER_SCRIPT}
    DEPENDS ${files} ${VESK_CHECK_LAYER_SCRIPT}
    COMMENT "Checking the includes of ${L_FOLDER}"
    VERBATIM)
  set(${name}_CHECKED ${stamp} PARENT_SCOPE)
endfunction()
