# Release builds carry the hardening a distribution's own packages carry.
#
# On Linux the set is Debian's: what `dpkg-buildflags` gives with every
# hardening feature asked for (stack protector, FORTIFY, format security,
# full RELRO with immediate binding), less its optimisation, debug and
# prefix-map flags, which the build sets itself. The package and `make run`'s
# release are one build, so they share it. Where dpkg-buildflags is missing
# the same set is written out here. The compiler's stack clash and control
# flow protection (CET) are added where it offers them.
#
# The MinGW build keeps the linker's ASLR and NX defaults and adds the stack
# protector and FORTIFY, both served by the static libssp.
#
# Debug and sanitizer builds are left alone: the sanitizers do this job there
# and FORTIFY's checks would get in their way.
include(CheckCXXCompilerFlag)

if(JOSTL_SANITIZE OR JOSTL_FUZZ)
  return()
endif()

set(_jostl_hardening_compile)
set(_jostl_hardening_link)
if(WIN32)
  list(APPEND _jostl_hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  list(APPEND _jostl_hardening_link -fstack-protector-strong)
else()
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(DPKG_BUILDFLAGS)
    foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${DPKG_BUILDFLAGS} --get ${_kind}
                      OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(_flags UNIX_COMMAND "${_flags}")
      list(FILTER _flags EXCLUDE REGEX "^-(g|O.*|f(file|debug|macro)-prefix-map=.*)$")
      if(_kind STREQUAL "LDFLAGS")
        list(APPEND _jostl_hardening_link ${_flags})
      else()
        list(APPEND _jostl_hardening_compile ${_flags})
      endif()
    endforeach()
  else()
    list(APPEND _jostl_hardening_compile -Wdate-time -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
                                         -Werror=format-security)
    list(APPEND _jostl_hardening_link -Wl,-z,relro -Wl,-z,now)
  endif()
  foreach(_flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "JOSTL_HAS${_flag}" _have)
    check_cxx_compiler_flag(${_flag} ${_have})
    if(${_have})
      list(APPEND _jostl_hardening_compile ${_flag})
    endif()
  endforeach()
endif()

foreach(_flag IN LISTS _jostl_hardening_compile)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:${_flag}>)
endforeach()
foreach(_flag IN LISTS _jostl_hardening_link)
  add_link_options($<$<NOT:$<CONFIG:Debug>>:${_flag}>)
endforeach()
message(STATUS "Hardening (release builds): ${_jostl_hardening_compile} ${_jostl_hardening_link}")
