# The dependencies of the Windows build. The header-only libraries come
# from the build machine's Debian packages, seen through a folder that
# holds only them: /usr/include also holds glibc's headers, which must
# never shadow MinGW's. GoogleTest is built from its Debian sources
# (libgtest-dev), and libgcrypt is Debian's MinGW build of it.
set(zentrova_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${zentrova_host_headers})
foreach(entry nlohmann CLI)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${zentrova_host_headers}/${entry} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${zentrova_host_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${zentrova_host_headers})

find_package(Threads REQUIRED)

# SHA-256 and HMAC-SHA-256, where the Linux build uses nettle.
# Their static archives by name: the plain names find the DLLs' import
# libraries first.
find_library(ZENTROVA_GCRYPT_STATIC NAMES libgcrypt.a REQUIRED)
find_library(ZENTROVA_GPG_ERROR_STATIC NAMES libgpg-error.a REQUIRED)
add_library(zentrova_gcrypt INTERFACE)
target_link_libraries(zentrova_gcrypt INTERFACE ${ZENTROVA_GCRYPT_STATIC} ${ZENTROVA_GPG_ERROR_STATIC}
                      ws2_32)

# GCC 12's -Wrestrict misfires inside std::string at -O2 and above
# (GCC bug 105329): a warning, not an error, in this build.
add_compile_options(-Wno-error=restrict)

# The C99 printf family of MinGW rather than msvcrt's: %zu and the same
# number formats as glibc, so both builds print the same bytes.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

# Target Windows 10 and later (the APIs the programs call, and the
# manifest's DPI awareness).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)

if(ZENTROVA_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # It names its targets GTest::gtest, GTest::gmock, ... as its package does.
endif()
