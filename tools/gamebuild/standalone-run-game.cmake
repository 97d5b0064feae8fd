# cmake -DSCRIPT=run-game.sh -DXVFB=xvfb.sh -DOUTPUT=FILE -P standalone-run-game.cmake
# Writes the run helper with the text of xvfb.sh in place of the line that
# sources it, so the copy beside the runner needs nothing of the repository.
set(source_line ". \"\$here/../../scripts/xvfb.sh\"")
file(READ ${SCRIPT} script)
file(READ ${XVFB} xvfb)
string(FIND "${script}" "${source_line}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} has no line ${source_line}")
endif()
string(REPLACE "${source_line}\n" "# scripts/xvfb.sh, put here by the build:\n${xvfb}" script "${script}")
file(WRITE ${OUTPUT}.new "${script}")
file(CHMOD ${OUTPUT}.new PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
file(RENAME ${OUTPUT}.new ${OUTPUT})
