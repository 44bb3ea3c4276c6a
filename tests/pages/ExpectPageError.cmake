# Runs the page host on a page that must fail: the run must end with a
# non-zero status and report EXPECTED (a regular expression).
#   cmake -DEMULATOR=wine -DHOST=npmorvane-host.exe -DPAGE=page.js -DEXPECTED=... -P ExpectPageError.cmake
execute_process(
    COMMAND ${EMULATOR} ${HOST} ${PAGE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    INPUT_FILE /dev/null)
message("${output}")
if(status EQUAL 0)
    message(FATAL_ERROR "the page host ended with status 0 on a page with a mistake")
endif()
if(NOT output MATCHES "${EXPECTED}")
    message(FATAL_ERROR "the page host did not report: ${EXPECTED}")
endif()
