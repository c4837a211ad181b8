# cmake -DCHMCMD=... -DICONV=... -DSOURCE=dir -DPROJECT=name.hhp -DWORK=dir -DOUTPUT=file -P make_chm.cmake
#
# Compiles the guide in SOURCE into the CHM file OUTPUT and fails on anything short of a complete
# file. The pages stay UTF-8 (each says so in its meta tag), but the project, contents and index
# files are read in the code page of the help file's language, Chinese (PRC): they are converted
# to GBK on the way. chmcmd's full-text search index is left off: chmcmd crashes building it over
# Chinese text.
#
# wxWidgets' HTML view, which xCHM shows the pages in, breaks lines only at spaces: a Chinese
# paragraph would run on as one unbreakable line. The compiled pages therefore get a space after
# each Chinese punctuation mark that another mark does not follow, where a line may end.
foreach(var CHMCMD ICONV SOURCE PROJECT WORK OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_chm.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE ${OUTPUT})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(GLOB sources ${SOURCE}/*)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME)
  get_filename_component(ext ${source} LAST_EXT)
  if(ext MATCHES "^\\.(hhp|hhc|hhk)$")
    execute_process(COMMAND ${ICONV} -f UTF-8 -t GBK ${source}
      OUTPUT_FILE ${WORK}/${name} ERROR_VARIABLE why RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${name} cannot be converted to GBK: ${why}")
    endif()
  elseif(ext STREQUAL ".html")
    file(READ ${source} page)
    string(REGEX REPLACE "(，|。|、|；|：|！|？|）)" "\\1 " page "${page}")
    # Never before a closing mark or another punctuation mark, even with tags between them: the
    # line would break there and the next line begin with "。".
    string(REGEX REPLACE " ((<[^>]*>)*)(，|。|、|；|：|！|？|）|”)" "\\1\\3" page "${page}")
    file(WRITE ${WORK}/${name} "${page}")
  else()
    file(COPY ${source} DESTINATION ${WORK})
  endif()
endforeach()

# chmcmd writes the "Compiled file" of the project beside the project file.
file(STRINGS ${WORK}/${PROJECT} compiled REGEX "^Compiled file=")
string(REGEX REPLACE "^Compiled file=[ ]*" "" compiled "${compiled}")
if(compiled STREQUAL "")
  message(FATAL_ERROR "${PROJECT} names no compiled file")
endif()

execute_process(COMMAND ${CHMCMD} ${PROJECT}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
# chmcmd ends with status 0 after a warning (a link to a missing page, for one): a guide with a
# broken link is not finished either.
if(NOT status EQUAL 0 OR out MATCHES "Warning|Error" OR err MATCHES "Warning|Error|exception")
  message(FATAL_ERROR "chmcmd could not compile ${PROJECT} (status ${status}):\n${out}\n${err}")
endif()

set(chm ${WORK}/${compiled})
if(NOT EXISTS ${chm})
  message(FATAL_ERROR "chmcmd wrote no ${compiled}:\n${out}\n${err}")
endif()
file(READ ${chm} signature LIMIT 4 HEX)
if(NOT signature STREQUAL "49545346") # "ITSF"
  message(FATAL_ERROR "${compiled} is not a CHM file (its first bytes are ${signature})")
endif()
get_filename_component(out_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
file(COPY_FILE ${chm} ${OUTPUT})
