# cmake -DGZIP=gzip -DIN=<file> -DOUT=<file.gz> -P CompressFile.cmake
# gzip -9n: best compression, neither the name nor the time stamp of IN in
# the header, so the output depends on the contents alone.
execute_process(COMMAND ${GZIP} -9n -c ${IN} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
