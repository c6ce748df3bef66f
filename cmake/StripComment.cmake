# A stripped installation (the package's) also drops the .comment section, which only names the
# compiler versions that built the objects and the C runtime.
find_program(VESK_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
function(vesk_install_without_comment installed component)
  if(NOT VESK_OBJCOPY)
    return()
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${VESK_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endfunction()
