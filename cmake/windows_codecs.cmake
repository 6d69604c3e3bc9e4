# libjpeg-turbo, libdeflate and libpng for a Windows cross build: Debian
# packages none for MinGW-w64, so scripts/windows-codecs.sh builds them from
# Debian's source packages (the versions the Linux program uses), once, into
# DUSKLINE_WINDOWS_CODECS_DIR; a later configuration finds them built.
#
# Gives what a native build's find_package(JPEG), find_package(PNG) and
# src/png's search for libdeflate give: the imported targets JPEG::JPEG and
# PNG::PNG, and LIBDEFLATE_INCLUDE_DIR and LIBDEFLATE_LIBRARY. Any target
# that links JPEG::JPEG decodes and encodes JPEG exactly as the Linux program
# does.
set(DUSKLINE_WINDOWS_CODECS_DIR ${CMAKE_BINARY_DIR}/windows-codecs CACHE PATH
    "Where libjpeg-turbo, libdeflate and libpng are built for Windows (shared by several build directories)")

execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-codecs.sh ${DUSKLINE_WINDOWS_CODECS_DIR}
    RESULT_VARIABLE codecs_status)
if(NOT codecs_status EQUAL 0)
    message(FATAL_ERROR "libjpeg-turbo and libdeflate could not be built for Windows "
        "(scripts/windows-codecs.sh ${DUSKLINE_WINDOWS_CODECS_DIR})")
endif()
set(codecs_prefix ${DUSKLINE_WINDOWS_CODECS_DIR}/prefix)

add_library(JPEG::JPEG STATIC IMPORTED)
set_target_properties(JPEG::JPEG PROPERTIES
    IMPORTED_LOCATION ${codecs_prefix}/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${codecs_prefix}/include)
set(JPEG_FOUND ON)

set(LIBDEFLATE_INCLUDE_DIR ${codecs_prefix}/include CACHE PATH "libdeflate's header" FORCE)
set(LIBDEFLATE_LIBRARY ${codecs_prefix}/lib/libdeflate.a CACHE FILEPATH "libdeflate's library" FORCE)

find_package(ZLIB REQUIRED)
add_library(PNG::PNG STATIC IMPORTED)
set_target_properties(PNG::PNG PROPERTIES
    IMPORTED_LOCATION ${codecs_prefix}/lib/libpng.a
    INTERFACE_INCLUDE_DIRECTORIES ${codecs_prefix}/include
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
set(PNG_FOUND ON)
