# One bounded fuzz run: -DFUZZER= the target, -DRUNS= the number of runs,
# -DWORK= a folder of its own (emptied first), -DSEEDS= and -DREGRESSIONS=
# the input folders, which the run only reads. Fails when the target does.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
set(inputs ${SEEDS})
if(EXISTS ${REGRESSIONS})
    list(APPEND inputs ${REGRESSIONS})
endif()
# libFuzzer writes new inputs into the first folder only.
execute_process(
    COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=10 -max_total_time=50 -print_final_stats=1
            -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${inputs}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}/artifacts")
endif()
