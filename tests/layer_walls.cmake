# The walls between the layers hold: with a layer's own include root, an include of a folder
# the layer may not use fails to compile, and one it may use compiles (so a failure is the wall,
# not a broken compiler call). No source climbs out of its folder with a relative path either.
#   cmake -DCXX=<compiler> -DROOTS=<build>/include-roots -DWORK=<scratch> -DSOURCE=<project>
#         [-DBENCHMARKS=ON] -P layer_walls.cmake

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
  "kalbosh_program|hosts/headless/script.h|wall"
  "kalbosh_game|game/turns.h|pass"
  "kalbosh_game|shell/run_shell.h|wall"
  "kalbosh_game|shell/faq_screen.h|wall"
  "kalbosh_game|hosts/terminal/terminal_session.h|wall"
  "kalbosh_game|platform/audio/sound_output.h|wall"
  "kalbosh_game|hosts/headless/headless_host.h|wall"
  "kalbosh_shell|shell/run_shell.h|pass"
  "kalbosh_shell|hosts/headless/headless_runner.h|wall"
  "kalbosh_shell|hosts/terminal/screen_renderer.h|wall"
  "kalbosh_shell|platform/audio/wav_file.h|wall"
  "kalbosh_audio|platform/audio/wav_file.h|pass"
  "kalbosh_audio|hosts/terminal/screen_renderer.h|wall"
  "kalbosh_audio|platform/clock/monotonic_clock.h|pass"
  "kalbosh_audio|program/program.h|wall"
  "kalbosh_audio|shell/run_shell.h|wall"
  "kalbosh_terminal|hosts/terminal/terminal_session.h|pass"
  "kalbosh_terminal|program/program.h|wall"
  "kalbosh_terminal|shell/run_shell.h|wall"
  "kalbosh_terminal|hosts/headless/script.h|wall"
  "kalbosh_terminal|platform/audio/sound_output.h|wall"
  "kalbosh_terminal|platform/audio/sound_clock.h|wall"
  "kalbosh_terminal|platform/clock/pace_clock.h|pass"
  "kalbosh_clock|platform/clock/monotonic_clock.h|pass"
  "kalbosh_clock|platform/audio/sound_clock.h|wall"
  "kalbosh_clock|program/program.h|wall"
  "kalbosh_keys|platform/keys/pc_key_map.h|pass"
  "kalbosh_keys|hosts/terminal/key_parser.h|wall"
  "kalbosh_keys|program/program.h|wall"
  "kalbosh_terminal|platform/keys/pc_key_map.h|pass"
  "kalbosh_files|platform/files/output_file.h|pass"
  "kalbosh_files|console/text_console.h|wall"
  "kalbosh_files|platform/raster/screen_png.h|wall"
  "kalbosh_raster|platform/files/output_file.h|pass"
  "kalbosh_record|platform/record/record_file.h|pass"
  "kalbosh_record|platform/files/file_lock.h|pass"
  "kalbosh_record|program/game_state.h|wall"
  "kalbosh_record|game/turns.h|wall"
  "kalbosh_record|hosts/terminal/terminal_session.h|wall"
  "kalbosh_audio|platform/files/output_file.h|pass"
  "kalbosh_raster|platform/raster/page_raster.h|pass"
  "kalbosh_raster|program/program.h|wall"
  "kalbosh_raster|hosts/terminal/screen_renderer.h|wall"
  "kalbosh_headless|hosts/headless/headless_runner.h|pass"
  "kalbosh_headless|shell/run_shell.h|pass"
  "kalbosh_headless|hosts/terminal/terminal_session.h|wall"
  "kalbosh_headless|tools/picture_file.h|wall"
  "kalbosh_picture_format|tools/picture_file.h|pass"
  "kalbosh_picture_format|program/program.h|wall"
  "kalbosh_picture_format|hosts/terminal/screen_renderer.h|wall"
  "kalbosh_picture_lookup|platform/pictures/picture_lookup.h|pass"
  "kalbosh_picture_lookup|shell/title_screen.h|wall"
  "kalbosh_picture_lookup|program/program.h|wall"
  "kalbosh_keys|platform/keys/browser_key.h|pass"
  "kalbosh_keys|game/turns.h|wall"
  "kalbosh_terminal|hosts/headless/script.h|wall"
  "kalbosh_headless|hosts/terminal/key_parser.h|wall"
  "kalbosh|hosts/terminal/terminal_session.h|pass"
  "kalbosh|hosts/headless/script.h|wall"
  "kalbosh_test_support|tests/support/temp_dir.h|pass"
  "kalbosh_test_support|hosts/terminal/terminal_session.h|wall"
  "console_tests|tests/support/page_text.h|pass"
  "console_tests|hosts/terminal/screen_renderer.h|wall"
  "console_tests|tools/picture_file.h|wall"
  "platform_keys_tests|platform/keys/pc_key_map.h|pass"
  "platform_keys_tests|hosts/terminal/key_parser.h|wall"
  "platform_audio_tests|tests/platform/audio/audio_board_session.h|pass"
  "platform_audio_tests|hosts/terminal/key_parser.h|wall"
  "platform_comfort_tests|platform/comfort/flash_guard.h|pass"
  "platform_comfort_tests|hosts/terminal/key_parser.h|wall"
  "hosts_terminal_tests|hosts/terminal/key_parser.h|pass"
  "hosts_terminal_tests|tools/picture_file.h|wall"
  "platform_icons_tests|platform/icons/title_icon.h|pass"
  "platform_icons_tests|hosts/terminal/key_parser.h|wall"
  "kalbosh_icons|platform/raster/page_raster.h|pass"
  "kalbosh_icons|shell/run_shell.h|wall"
  "kalbosh-icons|shell/run_shell.h|pass"
  "kalbosh-icons|hosts/web/web_host.h|wall"
  "e2e_tests|tools/picture_file.h|pass"
  "e2e_tests|hosts/terminal/terminal_session.h|wall"
  "platform_raster_tests|platform/raster/page_raster.h|pass"
  "platform_raster_tests|hosts/terminal/screen_renderer.h|wall")

# The benchmarks, where the build has them.
if(BENCHMARKS)
  list(APPEND cases
    "kalbosh-terminal-bench|hosts/terminal/terminal_session.h|pass"
    "kalbosh-terminal-bench|tools/picture_file.h|wall"
    "headless_bench|hosts/headless/headless_runner.h|pass"
    "headless_bench|hosts/terminal/terminal_session.h|wall"
    "kalbosh-headless-memory|console/page.h|wall")
endif()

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
     ${SOURCE}/platform/* ${SOURCE}/hosts/* ${SOURCE}/tools/* ${SOURCE}/tests/* ${SOURCE}/bench/*
     ${SOURCE}/fuzz/*)
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
foreach(source IN LISTS sources)
  file(STRINGS ${source} climbs REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\.|/)")
  if(climbs)
    list(APPEND faults "${source}: ${climbs}")
  endif()
endforeach()

# The test seams stay the tests': no source of the programs includes a *_test_access.h.
file(GLOB_RECURSE production ${SOURCE}/console/* ${SOURCE}/program/* ${SOURCE}/game/* ${SOURCE}/shell/*
     ${SOURCE}/platform/* ${SOURCE}/hosts/* ${SOURCE}/tools/*)
list(FILTER production INCLUDE REGEX "\\.(h|cpp)$")
foreach(source IN LISTS production)
  file(STRINGS ${source} seams REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*_test_access\\.h\"")
  if(seams)
    list(APPEND faults "${source} includes a test seam: ${seams}")
  endif()
endforeach()

# No program of the build, tests, benchmarks and fuzz targets among them, compiles with the
# project root on its include path, which would open every wall.
get_filename_component(build ${ROOTS} DIRECTORY)
if(EXISTS ${build}/compile_commands.json)
  file(STRINGS ${build}/compile_commands.json opened REGEX "-I${SOURCE}/? ")
  if(opened)
    list(GET opened 0 first)
    list(APPEND faults "the project root is on an include path: ${first}")
  endif()
else()
  list(APPEND faults "${build}/compile_commands.json: missing, so the include paths went unchecked")
endif()

if(faults)
  string(JOIN "\n" report ${faults})
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "${n} includes checked against the layers' walls")
