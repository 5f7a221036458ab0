# Test support: GoogleTest, and orv_add_gtest() to register a test program on the host or, for
# the Windows builds, through Wine.
#
# GoogleTest is the installed package where CMake finds one for the target platform (Debian's
# libgtest-dev, vcpkg, Homebrew). Otherwise, as for the MinGW builds, and always under the
# sanitizers, so that they see its code too, it is built from Debian's sources with this
# project's own flags.
if(NOT ORV_SANITIZE)
    find_package(GTest CONFIG QUIET)
endif()
if(NOT TARGET GTest::gmock_main)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

include(GoogleTest)

set(ORV_UNDER_WINE OFF)
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(ORV_UNDER_WINE ON)
    # One prefix per build tree, created once by a fixture before the first Windows test.
    set(ORV_WINE_ENVIRONMENT
        WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
        WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml=)
    add_test(NAME wine_prefix
             COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-prefix.sh ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(wine_prefix PROPERTIES
        FIXTURES_SETUP wine
        ENVIRONMENT "${ORV_WINE_ENVIRONMENT}"
        TIMEOUT 300)
endif()

# Registers a GoogleTest program. On the host each test case becomes a CTest test; under
# Wine the program runs whole, since listing its cases would need Wine at build time.
function(orv_add_gtest target)
    target_link_libraries(${target} PRIVATE GTest::gmock_main)
    if(ORV_UNDER_WINE)
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES
            FIXTURES_REQUIRED wine
            ENVIRONMENT "${ORV_WINE_ENVIRONMENT}"
            TIMEOUT 300)
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
    endif()
endfunction()
