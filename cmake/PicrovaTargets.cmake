# Shared compile settings and the helper that turns a folder into its library.

add_library(picrova_options INTERFACE)
target_compile_options(picrova_options INTERFACE
  -Wall -Wextra -Wno-missing-field-initializers)

if(PICROVA_SANITIZE)
  set(PICROVA_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  target_compile_options(picrova_options INTERFACE ${PICROVA_SAN_FLAGS})
  target_link_options(picrova_options INTERFACE ${PICROVA_SAN_FLAGS})
endif()

if(PICROVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PICROVA_FUZZ needs clang")
  endif()
  set(PICROVA_FUZZ_LIB_FLAGS -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(picrova_options INTERFACE ${PICROVA_FUZZ_LIB_FLAGS})
  target_link_options(picrova_options INTERFACE -fsanitize=address,undefined)
endif()

# picrova_library(<target> [FOLDERS <sub-folders>...] [DEPS <targets>...]): a
# static library of every .cpp/.h/.qrc in the calling folder and in the
# concern folders it names (not in other sub-folders: those hold another
# library or the makers of resource pictures).
set_property(GLOBAL PROPERTY PICROVA_LIBRARIES "")
function(picrova_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
  set(folders "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(sub IN LISTS ARG_FOLDERS)
    list(APPEND folders "${CMAKE_CURRENT_SOURCE_DIR}/${sub}")
  endforeach()
  set(sources "")
  foreach(folder IN LISTS folders)
    file(GLOB found CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h" "${folder}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  # The suites mirror the concern folders.
  set_property(GLOBAL PROPERTY PICROVA_FOLDERS_${name} ${ARG_FOLDERS})
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  # A subsystem library that has no sources yet is no target; leave it out.
  set(deps "")
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^(platform|core|imaging|printing|music|imaging_ui|music_ui|app_logic|app_ui|app_tools)$" AND NOT TARGET ${dep})
      continue()
    endif()
    list(APPEND deps ${dep})
  endforeach()
  target_link_libraries(${name} PUBLIC picrova_options ${deps})
  set_property(GLOBAL APPEND PROPERTY PICROVA_LIBRARIES ${name})
endfunction()

# picrova_soname(<var> <pkg-prefix>): the file name under which the loader
# finds the first library of a pkg_check_modules result (its SONAME), for a
# library the program opens at its first use rather than at every start.
function(picrova_soname var prefix)
  list(GET ${prefix}_LINK_LIBRARIES 0 library)
  execute_process(COMMAND objdump -p "${library}" OUTPUT_VARIABLE dynamic
    RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND dynamic MATCHES "SONAME +([^\n ]+)")
    set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "No SONAME found in ${library}")
  endif()
endfunction()
