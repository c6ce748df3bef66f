# The hardening Debian builds its packages with: fortified libc calls, the strong stack
# protector, stack clash protection, full RELRO and immediate binding (Debian's compiler makes
# position-independent executables by default). Off in sanitizer builds, whose runtimes replace
# the fortified calls; _FORTIFY_SOURCE is left out of unoptimised builds, where it does nothing.
option(VESK_HARDENING "Build with the Debian hardening flags" ON)
if(VESK_HARDENING AND NOT VESK_SANITIZE)
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong;-fstack-clash-protection;-Wformat;-Werror=format-security>"
    "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
