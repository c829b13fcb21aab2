# Runs the console program once with a given standard input and compares its
# whole standard output, byte for byte, with the golden copy.  Standard error
# must stay empty and the exit code must be 0.
#   -DEXE=program -DINPUT=twochars|none|blanks|closed -DGOLDEN=file -DWORKDIR=dir
# For a Windows program:
#   -DEMULATOR=runner[|arg...]  runs EXE through it (Wine on Linux)
#   -DTEXTMODE=1                reads each \r\n of the output as \n first
set(in "${WORKDIR}/console_${INPUT}.in")
set(out "${WORKDIR}/console_${INPUT}.out")
set(err "${WORKDIR}/console_${INPUT}.err")

if(INPUT STREQUAL "twochars")
  # Two non-blank characters waiting on one line: both reads are satisfied.
  file(WRITE "${in}" "y\nz\n")
elseif(INPUT STREQUAL "none")
  # Empty input: both reads meet the end at once.
  file(WRITE "${in}" "")
elseif(INPUT STREQUAL "blanks")
  # Only white space before the end: the reads skip it all and meet the end.
  string(ASCII 11 vt)
  string(ASCII 12 ff)
  file(WRITE "${in}" " \t\n\r\n${vt}${ff}  \n")
elseif(NOT INPUT STREQUAL "closed")
  message(FATAL_ERROR "unknown INPUT ${INPUT}")
endif()

string(REPLACE "|" ";" emulator "${EMULATOR}")
set(run ${emulator} "${EXE}")
if(INPUT STREQUAL "closed")
  # Standard input closed altogether: the reads fail at once.
  file(WRITE "${in}" "")
  set(run sh -c "exec \"$0\" <&-" "${EXE}")
endif()
execute_process(COMMAND ${run}
                INPUT_FILE "${in}" OUTPUT_FILE "${out}" ERROR_FILE "${err}"
                RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "exit code ${rc}, expected 0")
endif()
file(SIZE "${err}" errsize)
if(NOT errsize EQUAL 0)
  file(READ "${err}" errtext)
  message(FATAL_ERROR "standard error not empty:\n${errtext}")
endif()
file(READ "${out}" got HEX)
file(READ "${GOLDEN}" want HEX)
if(TEXTMODE)
  # Compared as text once each \r\n is read as \n; the output holds no NUL,
  # so it reads as one string.
  file(READ "${out}" gottext)
  file(READ "${GOLDEN}" wanttext)
  string(REPLACE "\r\n" "\n" got "${gottext}")
  set(want "${wanttext}")
endif()
if(NOT got STREQUAL want)
  file(READ "${out}" gottext)
  message(FATAL_ERROR "output differs from ${GOLDEN}; got:\n${gottext}")
endif()
