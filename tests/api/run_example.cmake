# Runs COMMAND (a list; LIBRARY, when given, is handed to it as
# KELBO_LIBRARY) and checks that it exits with 0, writes nothing on standard
# error and writes exactly the file EXPECTED on standard output.
if(DEFINED LIBRARY)
  set(ENV{KELBO_LIBRARY} ${LIBRARY})
endif()
list(FILTER COMMAND EXCLUDE REGEX "^$")
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${COMMAND}: exit status ${rc}\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${COMMAND} wrote on standard error:\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "${COMMAND} wrote:\n${out}\ninstead of:\n${expected}")
endif()
