# Runs the corpus through velquorin_repro and compares its output with the
# checked-in bit patterns.
#   -DEXE=velquorin_repro -DCORPUS=corpus.txt -DEXPECTED=expected.txt -DOUT=file
#   -DEMULATOR=runner[|arg...]  runs EXE through it (Wine on Linux)
#   -DTEXTMODE=1                reads each \r\n of the output as \n first
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${EXE}" "${CORPUS}" OUTPUT_FILE "${OUT}"
                RESULT_VARIABLE rc TIMEOUT 300)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "velquorin_repro exited with ${rc}")
endif()
if(TEXTMODE)
  file(READ "${OUT}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  file(WRITE "${OUT}" "${text}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${EXPECTED}"
                RESULT_VARIABLE same)
if(NOT same STREQUAL "0")
  message(FATAL_ERROR "results differ from ${EXPECTED}; see ${OUT}")
endif()
