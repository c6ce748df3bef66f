# The four SMPTE registers are build inputs: they are assembled with .incbin from
# VESK_REGISTERS_DIR (default: ../shared/registers beside the checkout) and are never copied into
# the source tree. The 5.6 MB of XML go into one private shared library, vesk_registers
# (libvesk-registers.so, installed in lib/<multiarch>/vesk), which vesk and vesk-cli both load, so they are
# on disk, and in the page cache, once. Beside them it holds the dictionary table built from them
# (below). The library exports only embedded_register() and embedded_register_table(); the data
# stays behind them, so executables never take copy relocations of it.
set(_default_registers "${CMAKE_SOURCE_DIR}/../shared/registers")
if(DEFINED ENV{VESK_REGISTERS_DIR} AND NOT "$ENV{VESK_REGISTERS_DIR}" STREQUAL "")
  set(_default_registers "$ENV{VESK_REGISTERS_DIR}")
endif()
set(VESK_REGISTERS_DIR "${_default_registers}" CACHE PATH "Folder holding Elements.xml, Groups.xml, Types.xml, Labels.xml")
get_filename_component(VESK_REGISTERS_DIR "${VESK_REGISTERS_DIR}" ABSOLUTE)

set(VESK_REGISTER_FILES "")
foreach(name Elements Groups Types Labels)
  set(file "${VESK_REGISTERS_DIR}/${name}.xml")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "SMPTE register ${file} not found; set VESK_REGISTERS_DIR to the folder holding the registers")
  endif()
  list(APPEND VESK_REGISTER_FILES "${file}")
endforeach()

# The dictionary table the reader reads at start (core/mxf/regxml/dictionary_table.h), built from
# the registers by a small program made of the reader's own register code.
set(_table_sources "")
foreach(source dictionary dictionary_builder dictionary_table register_document element_tree plain_xml klv labels_register)
  list(APPEND _table_sources "${CMAKE_SOURCE_DIR}/core/mxf/regxml/${source}.cpp")
endforeach()
add_executable(vesk_register_table "${CMAKE_SOURCE_DIR}/tools/register-table/register_table.cpp" ${_table_sources}
               "${CMAKE_SOURCE_DIR}/core/error.cpp" "${CMAKE_SOURCE_DIR}/core/utf8.cpp")
target_include_directories(vesk_register_table PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(vesk_register_table PRIVATE pugixml::pugixml fmt::fmt)
set(VESK_REGISTER_TABLE "${CMAKE_BINARY_DIR}/generated/register_table.bin")
add_custom_command(
  OUTPUT "${VESK_REGISTER_TABLE}"
  COMMAND vesk_register_table ${VESK_REGISTER_FILES} "${VESK_REGISTER_TABLE}"
  DEPENDS vesk_register_table ${VESK_REGISTER_FILES}
  COMMENT "Building the register dictionary table")
add_custom_target(vesk_register_table_bin DEPENDS "${VESK_REGISTER_TABLE}")

set(_asm "${CMAKE_BINARY_DIR}/generated/embedded_registers.S")
set(_content "")
foreach(name Elements Groups Types Labels)
  string(TOLOWER "${name}" lower)
  string(APPEND _content
    "    .section .rodata.vesk_${lower},\"a\",@progbits\n"
    "    .balign 16\n"
    "    .globl vesk_register_${lower}_begin\n"
    "vesk_register_${lower}_begin:\n"
    "    .incbin \"${VESK_REGISTERS_DIR}/${name}.xml\"\n"
    "    .globl vesk_register_${lower}_end\n"
    "vesk_register_${lower}_end:\n"
    "    .byte 0\n")
endforeach()
string(APPEND _content
  "    .section .rodata.vesk_table,\"a\",@progbits\n"
  "    .balign 16\n"
  "    .globl vesk_register_table_begin\n"
  "vesk_register_table_begin:\n"
  "    .incbin \"${VESK_REGISTER_TABLE}\"\n"
  "    .globl vesk_register_table_end\n"
  "vesk_register_table_end:\n"
  "    .byte 0\n")
string(APPEND _content "    .section .note.GNU-stack,\"\",@progbits\n")
file(GENERATE OUTPUT "${_asm}" CONTENT "${_content}")
set(VESK_REGISTERS_ASM "${_asm}")
set_source_files_properties("${_asm}" PROPERTIES LANGUAGE ASM OBJECT_DEPENDS "${VESK_REGISTER_FILES};${VESK_REGISTER_TABLE}")

add_library(vesk_registers SHARED "${CMAKE_SOURCE_DIR}/core/mxf/regxml/embedded_registers.cpp" "${_asm}")
add_dependencies(vesk_registers vesk_register_table_bin)
target_include_directories(vesk_registers PUBLIC ${CMAKE_SOURCE_DIR})
set(_exports "${CMAKE_CURRENT_LIST_DIR}/vesk_registers.map")
set_target_properties(vesk_registers PROPERTIES
  OUTPUT_NAME vesk-registers
  LINK_DEPENDS "${_exports}")
# --no-as-needed keeps libc among its prerequisites although the library calls nothing in it, as
# Debian expects of every shared library.
target_link_options(vesk_registers PRIVATE "LINKER:--version-script=${_exports}" "LINKER:--no-as-needed")
# A private folder of the package under the multiarch library folder, which ldconfig does not
# scan (so the package needs no ldconfig calls).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VESK_PRIVATE_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/vesk")
else()
  set(VESK_PRIVATE_LIBDIR "lib/vesk")
endif()
# Shared libraries are not executables: 0644, as Debian installs them.
install(TARGETS vesk_registers LIBRARY DESTINATION "${VESK_PRIVATE_LIBDIR}"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
