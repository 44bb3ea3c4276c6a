# Runs the page host and checks how the run ended: its exit status, a regular
# expression the output must match, one it must not match, and that no line
# ends in CR.
#   cmake -DEMULATOR=node -DHOST=host/page-side/main.js "-DARGUMENTS=--plugin-side=EXE|--tap|page.js" -DSTATUS=1
#         -DEXPECTED=... [-DUNEXPECTED=...] [-DSTDOUT=1] [-DCASES=1] -P ExpectRun.cmake
# With -DSTDOUT=1 the expressions are matched against the standard output
# alone (a TAP stream, say). With -DCASES=1 the page's own test() cases must
# all pass, and at least one must have run: each page's closing count says
# how many, so that adding a case to a page needs no change here.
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
if(NOT EXPECTED STREQUAL "" AND NOT output MATCHES "${EXPECTED}")
    message(FATAL_ERROR "the page host did not report: ${EXPECTED}")
endif()
if(DEFINED UNEXPECTED AND output MATCHES "${UNEXPECTED}")
    message(FATAL_ERROR "the page host reported what it must not: ${UNEXPECTED}")
endif()
if(CASES)
    string(REGEX MATCHALL "(^|\n)[ ]*(# )?[0-9]+ passed, [0-9]+ failed\n" counts "${output}")
    if(NOT counts)
        message(FATAL_ERROR "no test() case of the page ran")
    endif()
    foreach(count IN LISTS counts)
        string(REGEX MATCH "([0-9]+) passed, ([0-9]+) failed" count "${count}")
        if(CMAKE_MATCH_1 EQUAL 0 OR NOT CMAKE_MATCH_2 EQUAL 0)
            message(FATAL_ERROR "the page's cases did not all pass: ${count}")
        endif()
    endforeach()
endif()
string(FIND "${output}" "\r" carriageReturn)
if(NOT carriageReturn EQUAL -1)
    message(FATAL_ERROR "the page host's output has a CR")
endif()
