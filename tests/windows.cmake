# The Windows build's tests: the platform-neutral suites, cross-built and
# run under Wine by scripts/test-windows, and the WinINet client's. Left
# out are the tests that need a POSIX system around them: a scratch folder
# made with mkdtemp, environment variables set with setenv, the loopback
# test server of tests/support (POSIX sockets), the Linux backend and the
# program run as a child.
set(windows_left_out
    platform/disk_files_test.cpp core/log_test.cpp net/fetch_test.cpp
    net/service_requests_test.cpp app/cli_test.cpp app/failure_notes_test.cpp
    app/images_option_test.cpp app/this_machine_test.cpp app/start_libraries_test.cpp
    app/elevated_replay_test.cpp app/exits_test.cpp app/verify_capacity_site_test.cpp
    platform_windows/both_ways_test.cpp)
list(TRANSFORM windows_left_out PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

function(zentrova_windows_tests name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  list(REMOVE_ITEM sources ${windows_left_out})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} zentrova_test_support GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZENTROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(windows_tests ${name})
endfunction()

add_custom_target(windows_tests)
add_library(zentrova_test_support STATIC support/machine.cpp support/memory_files.cpp
            support/scratch_dir.cpp)
target_include_directories(zentrova_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zentrova_test_support PUBLIC zentrova_platform_sim zentrova_emulators zentrova_core
                      GTest::gtest Threads::Threads)
target_compile_definitions(zentrova_test_support PUBLIC ZENTROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

zentrova_windows_tests(platform_tests platform zentrova_platform_sim)
zentrova_windows_tests(emulators_tests emulators zentrova_emulators)
zentrova_windows_tests(core_tests core zentrova_core zentrova_platform_sim)
zentrova_windows_tests(probes_tests probes zentrova_probes zentrova_platform_sim)
zentrova_windows_tests(ata_tests ata zentrova_ata zentrova_platform_sim)
zentrova_windows_tests(nvme_tests nvme zentrova_nvme zentrova_platform_sim)
zentrova_windows_tests(usb_tests usb zentrova_usb zentrova_platform_sim)
zentrova_windows_tests(flash_tests flash zentrova_flash)
zentrova_windows_tests(sysinfo_tests sysinfo zentrova_sysinfo zentrova_platform_sim)
zentrova_windows_tests(app_tests app zentrova_app_lib)
zentrova_windows_tests(platform_capture_tests platform_capture zentrova_platform_capture zentrova_usb
                       zentrova_nvme)
# The Win32 backend over the emulated Windows, every machine file both ways.
zentrova_windows_tests(platform_windows_tests platform_windows zentrova_platform_windows
                       zentrova_app_lib)
# The WinINet client over the real calls, against a loopback server of its own.
zentrova_windows_tests(platform_web_windows_tests platform_web_windows zentrova_platform_windows ws2_32)
# The real system's calls, run under Wine.
zentrova_windows_tests(wine_api_tests wine_api)
# Reads the running dialog's controls for the dialog's test.
add_executable(read_dialog windows_tools/read_dialog.cpp)
add_dependencies(windows_tests read_dialog)
