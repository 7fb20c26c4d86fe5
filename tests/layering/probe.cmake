# Builds one layering probe; EXPECT is "refused" (the compiler must not find
# HEADER) or "builds".
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(EXPECT STREQUAL "builds")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build:\n${all}")
  endif()
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} built: ${HEADER} is reachable from a layer below it")
  endif()
  # g++ says "HEADER: No such file", clang "'HEADER' file not found".
  string(FIND "${all}" "${HEADER}: No such file" gcc_said)
  string(FIND "${all}" "${HEADER}' file not found" clang_said)
  if(gcc_said EQUAL -1 AND clang_said EQUAL -1)
    message(FATAL_ERROR "${TARGET} failed for another reason than a missing ${HEADER}:\n${all}")
  endif()
endif()
