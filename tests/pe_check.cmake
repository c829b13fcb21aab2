# Checks a Windows program built with MinGW-w64: it is a console program,
# its manifest is resource 1 of type RT_MANIFEST (24) and asks for asInvoker
# without uiAccess, and it loads no DLL of the toolchain (libstdc++, libgcc,
# winpthread), which would have to be shipped beside it.
#   -DEXE=program.exe -DOBJDUMP=<triplet>-objdump
execute_process(COMMAND "${OBJDUMP}" -p "${EXE}"
                OUTPUT_VARIABLE dump ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${OBJDUMP} -p failed (${rc}): ${err}")
endif()

if(NOT dump MATCHES "\nSubsystem[ \t]+0+3[ \t]")
  message(FATAL_ERROR "${EXE} is not a console (CUI) program")
endif()

# objdump lists the resource tree depth first: a type entry, the table of
# its names, their entries, and so on down to the languages.
if(NOT dump MATCHES "Entry: ID: 0x0*18,[^\n]*\n[^\n]*Name Table:[^\n]*\n[^\n]*Entry: ID: 0x0*1,")
  string(REGEX MATCH "The \\.rsrc Resource Directory section:.*" tree "${dump}")
  message(FATAL_ERROR "no resource 1 of type 24 in ${EXE}:\n${tree}")
endif()
file(STRINGS "${EXE}" level REGEX "level=\"asInvoker\" uiAccess=\"false\"")
if(NOT level)
  message(FATAL_ERROR "the manifest text with asInvoker and uiAccess \"false\" is not in ${EXE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  if(dll MATCHES "^lib")
    message(FATAL_ERROR "${EXE} needs ${dll}; it must be linked statically")
  endif()
endforeach()
if(NOT imports)
  message(FATAL_ERROR "no imports listed for ${EXE}; is it a Windows program?")
endif()
message(STATUS "${EXE}: manifest present; imports: ${imports}")
