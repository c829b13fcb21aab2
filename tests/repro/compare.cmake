# Runs the corpus through velquorin_repro and compares its output, byte for
# byte, with the checked-in bit patterns.
#   -DEXE=velquorin_repro -DCORPUS=corpus.txt -DEXPECTED=expected.txt -DOUT=file
execute_process(COMMAND "${EXE}" "${CORPUS}" OUTPUT_FILE "${OUT}"
                RESULT_VARIABLE rc TIMEOUT 300)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "velquorin_repro exited with ${rc}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${EXPECTED}"
                RESULT_VARIABLE same)
if(NOT same STREQUAL "0")
  message(FATAL_ERROR "results differ from ${EXPECTED}; see ${OUT}")
endif()
