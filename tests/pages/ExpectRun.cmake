# Runs the page host and checks how the run ended: its exit status, a regular
# expression the output must match, one it must not match, and that no line
# ends in CR.
#   cmake -DEMULATOR=node -DHOST=host/page-side/main.js "-DARGUMENTS=--plugin-side=EXE|--tap|page.js" -DSTATUS=1
#         -DEXPECTED=... [-DUNEXPECTED=...] [-DSTDOUT=1] -P ExpectRun.cmake
# With -DSTDOUT=1 the expressions are matched against the standard output
# alone (a TAP stream, say).
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
if(STDOUT)
    set(errorVariable errors)
else()
    set(errorVariable output)
endif()
execute_process(
    COMMAND ${EMULATOR} ${HOST} ${arguments}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE ${errorVariable}
    INPUT_FILE /dev/null)
message("${output}")
if(STDOUT)
    message("the standard error:\n${errors}")
endif()
if(NOT status EQUAL STATUS)
    message(FATAL_ERROR "the page host ended with status ${status}, not ${STATUS}")
endif()
if(NOT output MATCHES "${EXPECTED}")
    message(FATAL_ERROR "the page host did not report: ${EXPECTED}")
endif()
if(DEFINED UNEXPECTED AND output MATCHES "${UNEXPECTED}")
    message(FATAL_ERROR "the page host reported what it must not: ${UNEXPECTED}")
endif()
string(FIND "${output}" "\r" carriageReturn)
if(NOT carriageReturn EQUAL -1)
    message(FATAL_ERROR "the page host's output has a CR")
endif()
