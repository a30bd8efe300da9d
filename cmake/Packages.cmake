# cpack -G DEB: the Debian package kalbosh (the terminal programs, the pictures, the manual pages
# and the documents) and, where the window program is built, kalbosh-window (the program, its
# menu entry, icons, metainfo and manual page), so that the terminal game installs without SDL;
# cpack -G TGZ: the archive for any Linux, with the terminal programs' single-file copies and the
# same pictures, pages and documents. Each takes its components of the one build
# (cmake/PackageComponents.cmake chooses them for each generator).
set(CPACK_PACKAGE_NAME kalbosh)
set(CPACK_PACKAGE_VENDOR "Kalbosh")
set(CPACK_PACKAGE_CONTACT "${KALBOSH_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "five-letter word game for the PC text screen, in a terminal")
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageComponents.cmake)
set(CPACK_STRIP_FILES ON)
# The strip that cmake found, for the sections that Debian's packages leave out besides.
set(CPACK_KALBOSH_STRIP "${CMAKE_STRIP}")

# One Debian package for each group of components.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME kalbosh)
# The first line is the summary (the generator's own summary is left out, as it is one for all).
set(CPACK_DEBIAN_MAIN_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n\
Guess a secret word of five letters in six tries, with coloured\n\
boxes, tones from the PC speaker and a celebration when you win.\n\
Includes kalbosh-headless, which plays the game from a script, and\n\
kalbosh-picture, which works on its picture files.")
# The sound library is opened at run time: without it the game plays silently.
set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS "libasound2 | libasound2t64")
# The window program carries the pictures in itself, as every program does, and reads those of
# the package kalbosh where that is installed: it depends only on what it links (SDL among them).
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME kalbosh-window)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "five-letter word game for the PC text screen, in a window\n\
Guess a secret word of five letters in six tries, with coloured\n\
boxes, tones from the PC speaker and a celebration when you win,\n\
in a desktop window of its own that shows the text page in the PC\n\
monitor's proportions.")
# Debian puts games in /usr/games; everywhere else the programs stay in bin.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianGames.cmake)
include(CPack)
cpack_add_component_group(main)
cpack_add_component(programs GROUP main)
cpack_add_component(data GROUP main)
cpack_add_component(debian GROUP main)
cpack_add_component(single-file)
if(TARGET kalbosh-window)
  cpack_add_component_group(window)
  cpack_add_component(window GROUP window)
endif()
