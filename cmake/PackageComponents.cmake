# Read by cpack for each generator: which components its packages take. The Debian packages
# hold the programs as built, linking the C++ runtime shared as Debian's packages do, and what
# lintian is told about them: all but the single-file copies, one package for each group. The
# archive holds those copies, which carry the runtime inside, with the data; not the window
# program, which needs the system's SDL anyway.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL single-file)
  # Each package's description begins with its own summary.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
else()
  # One archive of the components, not one each.
  set(CPACK_COMPONENTS_ALL single-file data)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
