# Run by cpack on the staged files before it packs them: in the Debian package the programs go
# to /usr/games, where Debian's policy puts games. They find their pictures as ../share/kalbosh
# from their own folder, which /usr/games keeps.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(IS_DIRECTORY "${usr}/bin")
    file(RENAME "${usr}/bin" "${usr}/games")
  endif()
endif()
