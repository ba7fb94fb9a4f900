# Fails unless the shared library defines exactly the four exports.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${symbols}")
string(REGEX REPLACE "[^\n]* [A-Za-z] ([^ \n]+)\n" "\\1;" names "${symbols}")
list(SORT names)
set(expected ContentGetDetectString ContentGetSupportedField ContentGetValue ContentSetDefaultParams)
if(NOT "${names}" STREQUAL "${expected}")
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()
