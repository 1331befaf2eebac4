# Compiles the Windows resource script as a MinGW build would, then reads the
# compiled resources back and looks for the icon and the version information.
# Called with WINDRES, PREPROCESSOR, SOURCE_DIR, RC_FILE and WORK_DIR.

set(windres ${WINDRES} --preprocessor=${PREPROCESSOR} --include-dir=${SOURCE_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

foreach(format coff res)
    set(output ${WORK_DIR}/varnek_rc.${format})
    file(REMOVE ${output})
    execute_process(COMMAND ${windres} -i ${RC_FILE} -O ${format} -o ${output}
                    RESULT_VARIABLE failed ERROR_VARIABLE errors)
    if(failed OR NOT EXISTS ${output})
        message(FATAL_ERROR "windres could not compile ${RC_FILE} to ${format}: ${errors}")
    endif()
endforeach()

execute_process(COMMAND ${windres} -J res -i ${WORK_DIR}/varnek_rc.res -O rc
                OUTPUT_VARIABLE script RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
    message(FATAL_ERROR "windres could not read the compiled resources back: ${errors}")
endif()

set(expected
    "LANGUAGE 12, 1"
    "RT_GROUP_ICON"
    "Has 4 elements"
    "FILEVERSION 2017, 9, 0, 29"
    "PRODUCTVERSION 2017, 9, 0, 29"
    "FILEOS 0x4\n"
    "FILETYPE 0x1\n"
    "BLOCK \"040C04B0\""
    "VALUE \"Comments\", \"Calculatrice Varnek\""
    "VALUE \"FileDescription\", \"Varnek\""
    "VALUE \"FileVersion\", \"2017.09.0029\""
    "VALUE \"InternalName\", \"Varnek\""
    "VALUE \"LegalTrademarks\", \"Varnek\""
    "VALUE \"ProductName\", \"Varnek\""
    "VALUE \"ProductVersion\", \"2017.09.0029\""
    "VALUE \"Translation\", 0x40c, 1200"
)
foreach(line IN LISTS expected)
    string(FIND "${script}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the compiled resources lack: ${line}")
    endif()
endforeach()
