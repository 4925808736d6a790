# The language units built into the program: every languages/<id>.lng is
# gzipped (no file name, time 0) into the resource "LNG_<ID>", the ID in
# upper case; the language options text is the resource "LANGEDIT_LNGOPT".
find_program(PICROVA_GZIP gzip REQUIRED)
file(GLOB picrova_lng_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.lng")
set(picrova_lng_resources "")
foreach(source IN LISTS picrova_lng_sources)
  get_filename_component(unit "${source}" NAME_WE)
  string(TOUPPER "LNG_${unit}" alias)
  set(packed "${CMAKE_CURRENT_BINARY_DIR}/languages/${alias}.gz")
  add_custom_command(OUTPUT "${packed}"
    COMMAND "${CMAKE_COMMAND}" -DGZIP=${PICROVA_GZIP} -DSOURCE=${source} -DOUTPUT=${packed}
            -P "${CMAKE_CURRENT_LIST_DIR}/gzip_unit.cmake"
    DEPENDS "${source}" "${CMAKE_CURRENT_LIST_DIR}/gzip_unit.cmake"
    COMMENT "Packing language unit ${unit}"
    VERBATIM)
  set_source_files_properties("${packed}" PROPERTIES QT_RESOURCE_ALIAS "${alias}")
  list(APPEND picrova_lng_resources "${packed}")
endforeach()
set(picrova_lng_options "${CMAKE_CURRENT_LIST_DIR}/langedit_lngopt.ini")
set_source_files_properties("${picrova_lng_options}" PROPERTIES QT_RESOURCE_ALIAS "LANGEDIT_LNGOPT")
qt_add_resources(core picrova_languages PREFIX "/"
  FILES ${picrova_lng_resources} "${picrova_lng_options}")
