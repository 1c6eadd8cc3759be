# The resources every Windows program carries: the manifest (the execution
# level the program asks for; per-monitor DPI awareness; common controls
# 6), the version information and the program's icon.
include_guard(GLOBAL)

# The icon, in the sizes Windows asks for (16, 24, 32, 48 and 256 pixels),
# from the PNGs of dist/icons (24 pixels scaled from 48), made again
# whenever they change.
set(ZENTROVA_ICON_PNGS ${PROJECT_SOURCE_DIR}/dist/icons/zentrova-16.png
    ${PROJECT_SOURCE_DIR}/dist/icons/zentrova-32.png ${PROJECT_SOURCE_DIR}/dist/icons/zentrova-48.png
    ${PROJECT_SOURCE_DIR}/dist/icons/zentrova-256.png)
set(ZENTROVA_ICON ${PROJECT_BINARY_DIR}/zentrova.ico)
find_program(ZENTROVA_CONVERT convert REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZENTROVA_ICON_PNGS})
list(GET ZENTROVA_ICON_PNGS 2 icon_48)
execute_process(
  COMMAND ${ZENTROVA_CONVERT} ${PROJECT_SOURCE_DIR}/dist/icons/zentrova-16.png
          ( ${icon_48} -resize 24x24 ) ${PROJECT_SOURCE_DIR}/dist/icons/zentrova-32.png ${icon_48}
          ${PROJECT_SOURCE_DIR}/dist/icons/zentrova-256.png ${ZENTROVA_ICON}
  RESULT_VARIABLE icon_result)
if(NOT icon_result EQUAL 0)
  message(FATAL_ERROR "cannot make ${ZENTROVA_ICON} from dist/icons (ImageMagick's convert)")
endif()

# `execution_level`: asInvoker or requireAdministrator.
function(zentrova_windows_resources target description file_name execution_level)
  set(ZENTROVA_RC_DESCRIPTION "${description}")
  set(ZENTROVA_RC_FILE_NAME "${file_name}")
  set(ZENTROVA_RC_EXECUTION_LEVEL "${execution_level}")
  set(ZENTROVA_RC_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  set(ZENTROVA_RC_ICON "${ZENTROVA_ICON}")
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/zentrova.manifest.in ${ZENTROVA_RC_MANIFEST}
                 @ONLY)
  set(ZENTROVA_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
  set(ZENTROVA_RC_VERSION "${PROJECT_VERSION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/resources.rc.in ${rc} @ONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ZENTROVA_RC_MANIFEST} ${ZENTROVA_ICON})
  target_sources(${target} PRIVATE ${rc})
endfunction()
