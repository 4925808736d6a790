# cmake -DGZIP=<gzip> -DSOURCE=<unit.lng> -DOUTPUT=<file.gz> -P gzip_unit.cmake
# gzip -n leaves the name and time out of the header, so the packed unit
# depends on its text alone.
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${GZIP}" -n -9 -c "${SOURCE}" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip failed on ${SOURCE}: ${result}")
endif()
