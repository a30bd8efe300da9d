# The single-file archive's copy of a program: the same sources, include root, definitions and
# layers as the program, linked with the C++ runtime (libstdc++, libgcc) inside, so that the copy
# runs alone on any Linux whatever its libstdc++. The program itself links the runtime shared, as
# Debian's packages do; only the archive carries the copies.
#
#   kalbosh_single_file_copy(<program> <copies-folder>)
#
# declares <program>-single-file, written as <copies-folder>/<program>. It looks for its pictures
# beside itself as the program does (kalbosh_pictures_beside_program).

function(kalbosh_single_file_copy program folder)
  set(copy ${program}-single-file)
  get_target_property(source_dir ${program} SOURCE_DIR)
  get_target_property(sources ${program} SOURCES)
  set(absolute)
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE ${source})
      list(APPEND absolute ${source})
    else()
      list(APPEND absolute ${source_dir}/${source})
    endif()
  endforeach()
  add_executable(${copy} ${absolute})
  foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_OPTIONS LINK_LIBRARIES LINK_OPTIONS)
    get_target_property(value ${program} ${property})
    if(value)
      set_property(TARGET ${copy} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  # The build tree's picture folder is found relative to the copy's own folder, not the program's.
  get_target_property(definitions ${program} COMPILE_DEFINITIONS)
  set(looks_beside OFF)
  if(definitions)
    set(kept ${definitions})
    list(FILTER kept EXCLUDE REGEX "^KALBOSH_(INSTALLED|BUILT)_PICTURES=")
    if(NOT kept STREQUAL definitions)
      set(looks_beside ON)
    endif()
    set_property(TARGET ${copy} PROPERTY COMPILE_DEFINITIONS "${kept}")
  endif()
  set_target_properties(${copy} PROPERTIES OUTPUT_NAME ${program} RUNTIME_OUTPUT_DIRECTORY ${folder})
  target_link_options(${copy} PRIVATE -static-libstdc++ -static-libgcc)
  if(looks_beside)
    kalbosh_pictures_beside_program(${copy})
  endif()
endfunction()
