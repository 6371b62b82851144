# Lays out an install root for the tests: the directories of a real
# installation, with the installation data copied from the source tree.
foreach(dir bin db settings tmp logs data gui help)
  file(MAKE_DIRECTORY ${DEST}/${dir})
endforeach()
file(GLOB data ${SRC}/db/*)
foreach(f ${data})
  get_filename_component(n ${f} NAME)
  if(n STREQUAL "vantrel_hotspot.msg")
    # The hot-spot help file lives at the top of the install root.
    configure_file(${f} ${DEST}/${n} COPYONLY)
  else()
    configure_file(${f} ${DEST}/db/${n} COPYONLY)
  endif()
endforeach()
