# Runs the layer check on one file of the small tree beside this script and fails unless the
# check's verdict is the expected one:
#   cmake -DCHECK=<check_layer.cmake> -DFILE=<path in tree/> -DLAYER=<folder>
#         -DMAY_INCLUDE=<folder|…> -DEXPECT=<pass|refuse> -P expect_check.cmake
cmake_minimum_required(VERSION 3.25)
set(tree ${CMAKE_CURRENT_LIST_DIR}/tree)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DLAYER=${LAYER} -DFILES=${tree}/${FILE}
          "-DLAYERS=core|core/mxf|core/naming|gui/ui|gui/app|gui/components"
          -DMAY_INCLUDE=${MAY_INCLUDE} -P ${CHECK}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(EXPECT STREQUAL "pass" AND NOT status EQUAL 0)
  message(FATAL_ERROR "${FILE} was refused:\n${output}")
elseif(EXPECT STREQUAL "refuse")
  if(status EQUAL 0)
    message(FATAL_ERROR "${FILE} passed the layer check")
  endif()
  # A refusal names the file, so a build log says where to look; any other failure of the check
  # is a fault of the check, not a verdict.
  string(FIND "${output}" "${FILE}: #include" at)
  string(FIND "${output}" "Include against the layers" verdict)
  if(at EQUAL -1 OR verdict EQUAL -1)
    message(FATAL_ERROR "the refusal of ${FILE} does not name it:\n${output}")
  endif()
endif()
