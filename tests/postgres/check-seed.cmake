# Regenerates the sample catalogue and its SQL form into a temporary folder and compares them with
# the files in the repository, so the local backend and backend/seed.sql cannot drift apart.
#   cmake -DSEED_TOOL=... -DSOURCE_DIR=... -DWORK_DIR=... -P check-seed.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${SEED_TOOL} ${WORK_DIR}/catalogue.json ${WORK_DIR}/seed.sql
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "local-backend-seed failed: ${result}")
endif()
foreach(pair "catalogue.json;data/catalogue/catalogue.json" "seed.sql;backend/seed.sql")
    list(GET pair 0 written)
    list(GET pair 1 committed)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${written} ${SOURCE_DIR}/${committed}
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${committed} is not what local-backend-seed writes; regenerate it:\n"
            "  build/tools/local-backend/local-backend-seed data/catalogue/catalogue.json backend/seed.sql")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
