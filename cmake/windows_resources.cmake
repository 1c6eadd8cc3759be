# The resources every Windows program carries: the manifest (administrator
# rights, since the programs open volumes read-write; per-monitor DPI
# awareness; common controls 6) and the version information.
function(zentrova_windows_resources target description file_name)
  set(ZENTROVA_RC_DESCRIPTION "${description}")
  set(ZENTROVA_RC_FILE_NAME "${file_name}")
  set(ZENTROVA_RC_MANIFEST "${PROJECT_SOURCE_DIR}/dist/windows/zentrova.manifest")
  set(ZENTROVA_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
  set(ZENTROVA_RC_VERSION "${PROJECT_VERSION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/resources.rc.in ${rc} @ONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
               ${PROJECT_SOURCE_DIR}/dist/windows/zentrova.manifest)
  target_sources(${target} PRIVATE ${rc})
endfunction()
