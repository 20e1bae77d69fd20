# Assembles one of our ROM programs with crasm at build time (crasm answers 0 even when the
# source has errors, and then writes no code file): the listing goes beside the code file, and a
# missing code file fails the build with the listing's errors.
#
#   cmake -DCRASM=<crasm> -DSOURCE=<program.asm> -DOUTPUT=<program.s19> -P AssembleProgram.cmake
#
# crasm runs in the source's folder, so that the files it includes are found there.
get_filename_component(folder ${SOURCE} DIRECTORY)
get_filename_component(name ${SOURCE} NAME)
set(listing ${OUTPUT}.lst)
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CRASM} -o ${OUTPUT} ${name} WORKING_DIRECTORY ${folder}
                OUTPUT_FILE ${listing} ERROR_QUIET)
if(NOT EXISTS ${OUTPUT})
  file(STRINGS ${listing} errors REGEX "ERROR|Undefined")
  list(JOIN errors "\n" errors)
  message(FATAL_ERROR "crasm could not assemble ${SOURCE} (listing: ${listing}):\n${errors}")
endif()
