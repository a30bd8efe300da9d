# The walls between the layers hold: with a layer's own include root, an include of a folder
# the layer may not use fails to compile, and one it may use compiles (so a failure is the wall,
# not a broken compiler call). No source climbs out of its folder with a relative path either.
#   cmake -DCXX=<compiler> -DROOTS=<build>/include-roots -DWORK=<scratch> -DSOURCE=<project>
#         -P layer_walls.cmake

# layer | header | expected (pass: compiles, wall: fails)
set(cases
  "kalbosh_console|console/text_console.h|pass"
  "kalbosh_console|program/program.h|wall"
  "kalbosh_console|game/turns.h|wall"
  "kalbosh_console|shell/run_shell.h|wall"
  "kalbosh_console|platform/audio/sound_output.h|wall"
  "kalbosh_program|program/program.h|pass"
  "kalbosh_program|game/turns.h|wall"
  "kalbosh_program|shell/run_shell.h|wall"
  "kalbosh_program|platform/headless/script.h|wall"
  "kalbosh_game|game/turns.h|pass"
  "kalbosh_game|shell/run_shell.h|wall"
  "kalbosh_game|shell/faq_screen.h|wall"
  "kalbosh_game|platform/terminal/terminal_session.h|wall"
  "kalbosh_game|platform/audio/sound_output.h|wall"
  "kalbosh_game|platform/headless/headless_host.h|wall"
  "kalbosh_shell|shell/run_shell.h|pass"
  "kalbosh_shell|platform/headless/headless_runner.h|wall"
  "kalbosh_shell|platform/terminal/screen_renderer.h|wall"
  "kalbosh_shell|platform/audio/wav_file.h|wall"
  "kalbosh_audio|platform/audio/wav_file.h|pass"
  "kalbosh_audio|platform/terminal/screen_renderer.h|wall"
  "kalbosh_audio|platform/clock/monotonic_clock.h|pass"
  "kalbosh_audio|program/program.h|wall"
  "kalbosh_audio|shell/run_shell.h|wall"
  "kalbosh_terminal|platform/terminal/terminal_session.h|pass"
  "kalbosh_terminal|program/program.h|wall"
  "kalbosh_terminal|shell/run_shell.h|wall"
  "kalbosh_terminal|platform/headless/script.h|wall"
  "kalbosh_terminal|platform/audio/sound_output.h|wall"
  "kalbosh_terminal|platform/audio/sound_clock.h|wall"
  "kalbosh_terminal|platform/clock/pace_clock.h|pass"
  "kalbosh_clock|platform/clock/monotonic_clock.h|pass"
  "kalbosh_clock|platform/audio/sound_clock.h|wall"
  "kalbosh_clock|program/program.h|wall"
  "kalbosh_keys|platform/keys/pc_key_map.h|pass"
  "kalbosh_keys|platform/terminal/key_parser.h|wall"
  "kalbosh_keys|program/program.h|wall"
  "kalbosh_terminal|platform/keys/pc_key_map.h|pass"
  "kalbosh_raster|platform/raster/page_raster.h|pass"
  "kalbosh_raster|program/program.h|wall"
  "kalbosh_raster|platform/terminal/screen_renderer.h|wall"
  "kalbosh_headless|platform/headless/headless_runner.h|pass"
  "kalbosh_headless|shell/run_shell.h|pass"
  "kalbosh_headless|platform/terminal/terminal_session.h|wall"
  "kalbosh_headless|tools/picture_file.h|wall"
  "kalbosh_picture_format|tools/picture_file.h|pass"
  "kalbosh_picture_format|program/program.h|wall"
  "kalbosh_picture_format|platform/terminal/screen_renderer.h|wall")

set(faults)
file(MAKE_DIRECTORY ${WORK})
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 layer)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  math(EXPR n "${n} + 1")
  set(probe ${WORK}/probe_${n}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  if(NOT EXISTS ${SOURCE}/${header})
    list(APPEND faults "${header}: no such header, so its wall proves nothing")
    continue()
  endif()
  if(NOT IS_DIRECTORY ${ROOTS}/${layer})
    list(APPEND faults "${layer}: no include root")
    continue()
  endif()
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${ROOTS}/${layer} ${probe}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(expected STREQUAL "pass" AND NOT result EQUAL 0)
    list(APPEND faults "${layer} cannot include ${header}:\n${errors}")
  elseif(expected STREQUAL "wall" AND result EQUAL 0)
    list(APPEND faults "${layer} includes ${header} through its wall")
  endif()
endforeach()

# A quoted include is looked up beside the including file first, past any include root.
file(GLOB_RECURSE sources ${SOURCE}/console/* ${SOURCE}/program/* ${SOURCE}/game/* ${SOURCE}/shell/*
     ${SOURCE}/platform/* ${SOURCE}/tools/* ${SOURCE}/main.cpp)
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
foreach(source IN LISTS sources)
  file(STRINGS ${source} climbs REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\.|/)")
  if(climbs)
    list(APPEND faults "${source}: ${climbs}")
  endif()
endforeach()

if(faults)
  string(JOIN "\n" report ${faults})
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "${n} includes checked against the layers' walls")
