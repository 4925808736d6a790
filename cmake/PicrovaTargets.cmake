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

# picrova_library(<target> [DEPS <targets>...]): a static library of every
# .cpp/.h in the calling folder (not its sub-folders).
set_property(GLOBAL PROPERTY PICROVA_LIBRARIES "")
function(picrova_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  # The library's folder and its concern folders; a subfolder with a
  # CMakeLists.txt of its own is another library.
  set(folders "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND NOT EXISTS "${child}/CMakeLists.txt")
      list(APPEND folders "${child}")
    endif()
  endforeach()
  set(sources "")
  foreach(folder IN LISTS folders)
    file(GLOB found CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h" "${folder}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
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
