# Read by cpack for each generator: which components its package takes. The Debian package
# holds the programs as built, linking the C++ runtime shared as Debian's packages do, and what
# lintian is told about them; the archive holds their single-file copies, which carry it inside.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL programs data debian)
  # Each package's description begins with its own summary.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
else()
  # One archive of the components, not one each.
  set(CPACK_COMPONENTS_ALL single-file data)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
