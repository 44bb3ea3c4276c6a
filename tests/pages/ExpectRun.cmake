# Runs the page host and checks how the run ended: its exit status, a regular
# expression the output must match, one it must not match, and that no line
# ends in CR.
#   cmake -DEMULATOR=node -DHOST=host/page-side/main.js "-DARGUMENTS=--plugin-side=EXE|--tap|page.js" -DSTATUS=1
#         -DEXPECTED=... [-DUNEXPECTED=...] -P ExpectRun.cmake
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(
    COMMAND ${EMULATOR} ${HOST} ${arguments}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    INPUT_FILE /dev/null)
message("${output}")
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
