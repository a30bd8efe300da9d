# Run by cpack on the staged files before it packs them: in the Debian packages the programs go
# to /usr/games, where Debian's policy puts games. They find their pictures as ../share/kalbosh
# from their own folder, which /usr/games keeps. Each package is staged in a folder of its own;
# its programs, stripped already, lose the compilers' notes too (.comment, .note), as Debian's
# own packages do.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*${CPACK_PACKAGING_INSTALL_PREFIX}")
  foreach(usr IN LISTS staged)
    if(IS_DIRECTORY "${usr}/bin")
      file(RENAME "${usr}/bin" "${usr}/games")
      file(GLOB programs "${usr}/games/*")
      foreach(program IN LISTS programs)
        execute_process(COMMAND ${CPACK_KALBOSH_STRIP} --remove-section=.comment --remove-section=.note ${program}
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()
  endforeach()
endif()
