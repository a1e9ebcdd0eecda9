# Third-party libraries. pugixml and minizip are compiled from Debian's unpacked sources with the
# project's own compiler; libcurl, mbedTLS, libsodium and libjpeg come prebuilt from scripts/bootstrap's cache.

add_library(pugixml STATIC ${ORVANE_PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(pugixml SYSTEM PUBLIC ${ORVANE_PUGIXML_SOURCE}/src)
target_compile_definitions(pugixml PUBLIC PUGIXML_NO_EXCEPTIONS)

set(ZLIB_USE_STATIC_LIBS ON) # the programs link statically
find_package(ZLIB REQUIRED)
set(_mz ${ORVANE_ZLIB_SOURCE}/contrib/minizip)
add_library(minizip STATIC ${_mz}/unzip.c ${_mz}/ioapi.c)
target_include_directories(minizip SYSTEM PUBLIC ${_mz})
target_compile_definitions(minizip PUBLIC NOCRYPT NOUNCRYPT PRIVATE IOAPI_NO_64)
target_compile_options(minizip PRIVATE -w)
target_link_libraries(minizip PUBLIC ZLIB::ZLIB)

# A static library scripts/bootstrap built for every target and natively: its configuration file
# (`config`, beside deps.cmake, or in native/) sets `prefix`, which holds lib/`archive` and include/.
function(orvane_prebuilt_library name config prefix archive)
  if(WIN32)
    include(${ORVANE_DEPS}/${ORVANE_TARGET}/${config})
  else()
    include(${ORVANE_DEPS}/native/${config})
  endif()
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION ${${prefix}}/lib/${archive}
    INTERFACE_INCLUDE_DIRECTORIES ${${prefix}}/include)
endfunction()

# Ed25519 verification of signed releases (both targets and the native build).
orvane_prebuilt_library(sodium sodium.cmake ORVANE_SODIUM_PREFIX libsodium.a)
if(WIN32)
  # The static library's headers must not declare its functions as imported from a DLL.
  set_target_properties(sodium PROPERTIES INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
                                          INTERFACE_LINK_LIBRARIES advapi32)
endif()

# libjpeg (libjpeg-turbo, SIMD included) for scaled decoding of screenshots.
orvane_prebuilt_library(jpeg jpeg.cmake ORVANE_JPEG_PREFIX libjpeg.a)

if(WIN32)
  add_library(curl STATIC IMPORTED GLOBAL)
  set_target_properties(curl PROPERTIES
    IMPORTED_LOCATION ${ORVANE_CURL_PREFIX}/lib/libcurl.a
    INTERFACE_INCLUDE_DIRECTORIES ${ORVANE_CURL_PREFIX}/include
    INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
    INTERFACE_LINK_LIBRARIES "${ORVANE_MBEDTLS_PREFIX}/lib/libmbedtls.a;${ORVANE_MBEDTLS_PREFIX}/lib/libmbedx509.a;${ORVANE_MBEDTLS_PREFIX}/lib/libmbedcrypto.a;ws2_32;crypt32;bcrypt;advapi32")
endif()

if(ORVANE_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(WIN32)
    # GoogleTest uses wide paths; keep its own warnings out of our build output.
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)
  endif()
endif()

if(WIN32)
  # The certificate authorities libcurl trusts, shipped beside the programs and pointed at
  # explicitly: the reviewed set committed beside this file (remake-ca-bundle), never the build
  # machine's own store.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/ca-bundle.crt ${CMAKE_BINARY_DIR}/bin/ca-bundle.crt COPYONLY)
endif()
