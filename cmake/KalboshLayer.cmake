# One library per layer, and a build that holds the layers apart.
#
#   kalbosh_layer(<name> [PROGRAM] [FOLDER <dir>] [SOURCES <file>...] [USES <layer>...]
#                 [LIBS <library>...])
#
# Declares the static library <name> (an executable with PROGRAM) built from SOURCES, or from
# every FOLDER/*.cpp when SOURCES is not given. FOLDER is the layer's source folder relative to
# the project root (console, shell, hosts/terminal, ...); USES are the layers it builds on,
# declared before it, so that layers can only ever point one way; LIBS are other libraries it
# links (threads, dl).
#
# A layer sees its own folder and the folders of the layers it uses, directly or through them,
# and nothing else: it compiles against an include root of its own in the build tree,
# include-roots/<name>/, which holds only symlinks to those folders. An #include "x/y.h" of a
# folder the layer does not use fails to compile. The project root is on no layer's include
# path; tests, benchmarks and fuzz targets add it themselves.
#
# Every header of FOLDER is also compiled alone with the layer's root (the object library
# <name>_headers), so a header that no source of its own layer includes is held too, and
# every header stands on its own.
#
# A new layer is one call, for instance a key map shared by the hosts:
#   kalbosh_layer(kalbosh_keys FOLDER platform/keys USES kalbosh_console)
# and a host that uses it names it in its USES.

function(kalbosh_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "PROGRAM" "FOLDER" "SOURCES;USES;LIBS")
  if(layer_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kalbosh_layer(${name}): unknown arguments ${layer_UNPARSED_ARGUMENTS}")
  endif()

  set(folders)
  if(layer_FOLDER)
    list(APPEND folders ${layer_FOLDER})
  endif()
  foreach(used IN LISTS layer_USES)
    if(NOT TARGET ${used})
      message(FATAL_ERROR "kalbosh_layer(${name}): ${used} is not a layer declared before it")
    endif()
    get_target_property(seen ${used} KALBOSH_LAYER_FOLDERS)
    if(NOT seen)
      message(FATAL_ERROR "kalbosh_layer(${name}): ${used} was not declared with kalbosh_layer")
    endif()
    list(APPEND folders ${seen})
  endforeach()
  list(REMOVE_DUPLICATES folders)

  # The include root: symlinks only, rebuilt at every configure so a dropped use is dropped.
  set(root ${PROJECT_BINARY_DIR}/include-roots/${name})
  # Only links are removed, and nothing is looked at through a link, so the sources are safe.
  file(GLOB old LIST_DIRECTORIES true ${root}/*)
  foreach(entry IN LISTS old)
    if(IS_SYMLINK ${entry})
      file(REMOVE ${entry})
    elseif(IS_DIRECTORY ${entry})
      file(GLOB inner LIST_DIRECTORIES true ${entry}/*)
      foreach(link IN LISTS inner)
        if(IS_SYMLINK ${link})
          file(REMOVE ${link})
        endif()
      endforeach()
    endif()
  endforeach()
  foreach(folder IN LISTS folders)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()

  if(NOT layer_SOURCES AND layer_FOLDER)
    file(GLOB layer_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer_FOLDER}/*.cpp)
  endif()
  if(layer_PROGRAM)
    add_executable(${name} ${layer_SOURCES})
  else()
    add_library(${name} STATIC ${layer_SOURCES})
  endif()
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PUBLIC ${layer_USES} ${layer_LIBS})
  set_target_properties(${name} PROPERTIES KALBOSH_LAYER_FOLDERS "${folders}" KALBOSH_LAYER_ROOT ${root})
  # The build's list of layers (kalbosh_write_layer_list), which the design document's table is
  # checked against.
  if(layer_PROGRAM)
    set(kind program)
  else()
    set(kind library)
  endif()
  list(JOIN layer_USES " " uses)
  set_property(GLOBAL APPEND PROPERTY KALBOSH_LAYERS "${kind} ${name} ${layer_FOLDER} ${uses}")

  if(layer_FOLDER AND NOT layer_PROGRAM)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${layer_FOLDER}/*.h)
    set(checks)
    foreach(header IN LISTS headers)
      string(MAKE_C_IDENTIFIER ${header} check)
      set(check ${PROJECT_BINARY_DIR}/header-checks/${name}/${check}.cpp)
      set(text "#include \"${header}\"\n")
      if(EXISTS ${check})
        file(READ ${check} was)
      else()
        set(was "")
      endif()
      if(NOT was STREQUAL text)
        file(WRITE ${check} ${text})
      endif()
      list(APPEND checks ${check})
    endforeach()
    if(checks)
      add_library(${name}_headers OBJECT ${checks})
      target_include_directories(${name}_headers PRIVATE ${root})
      # The layer's libraries bring their compile definitions and include paths along.
      target_link_libraries(${name}_headers PRIVATE ${layer_USES} ${layer_LIBS})
      # and so do the layer's own, set after this call too.
      target_compile_definitions(${name}_headers PRIVATE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    endif()
  endif()
endfunction()

# kalbosh_write_layer_list(<file>): every layer declared so far, one a line, "<kind> <name>
# <folder> <used layer>...", kind library or program.
function(kalbosh_write_layer_list file)
  get_property(layers GLOBAL PROPERTY KALBOSH_LAYERS)
  list(SORT layers)
  list(JOIN layers "\n" text)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}\n")
endfunction()
