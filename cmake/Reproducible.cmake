# What people are sent must be rebuildable to the same bytes, from any folder
# and at any time: no folder and no clock may reach a release binary.
#
# Paths reach a binary through __FILE__ and debug info (names and the compile
# directory, and so the build-id). They are mapped to ones relative to the
# top: src/core/..., and "." for the compile directory. ccache with a
# base_dir hands the compiler the paths relative to the build folder
# (../../src/...), so that spelling is mapped as well; otherwise the bytes
# would depend on the build folder's depth and on ccache's configuration.
# Debug builds keep real paths for the debugger.
#
# The later of two matching maps wins (GCC), or the longer (clang): the build
# folder's maps come after the source folder's, which may hold it.
file(RELATIVE_PATH _jostl_source_from_build "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
set(_jostl_prefix_maps)
if(_jostl_source_from_build MATCHES "^\\.\\.")
  list(APPEND _jostl_prefix_maps "-ffile-prefix-map=${_jostl_source_from_build}/=")
endif()
list(APPEND _jostl_prefix_maps
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=."
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
foreach(_map IN LISTS _jostl_prefix_maps)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:${_map}>)
endforeach()

if(WIN32)
  # A PE header holds its link time, and its checksum follows it: leave the
  # time out (zero), and the checksum is the same on every build.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
