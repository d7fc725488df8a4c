# cmake -DOBJDUMP=... -DEXE=... -P check-image.cmake
# Snaplore.exe is a 32-bit program, like the game, and its manifest asks for no
# execution level: Windows then virtualizes its writes to a protected game folder
# exactly as it does the game's, and both see the same files.
execute_process(COMMAND "${OBJDUMP}" -f "${EXE}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${EXE}")
endif()
if(NOT out MATCHES "file format pei-i386")
  message(FATAL_ERROR "${EXE} is not a 32-bit x86 program:\n${out}")
endif()
file(STRINGS "${EXE}" manifest REGEX "<assembly|requestedExecutionLevel|trustInfo")
if(NOT manifest MATCHES "<assembly")
  message(FATAL_ERROR "${EXE} carries no manifest")
endif()
if(manifest MATCHES "requestedExecutionLevel|trustInfo")
  message(FATAL_ERROR "the manifest of ${EXE} declares an execution level")
endif()
message(STATUS "${EXE}: pei-i386, manifest without an execution level")
