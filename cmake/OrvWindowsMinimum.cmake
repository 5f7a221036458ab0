# The oldest Windows each Windows deliverable runs on, and the test that holds it to that. Each
# such minimum is one file, cmake/windows-minimum/<name>.txt: a line "windows <major>.<minor>"
# with that Windows' version, then every system function (dll!name) that a deliverable imports
# and that Windows is known to have; the file's head says how to verify one before adding it.

set(ORV_WINDOWS_MINIMUM_DIR ${CMAKE_CURRENT_LIST_DIR}/windows-minimum)

# orv_compile_for_windows(<minimum> <target>...): the Windows headers declare to the targets'
# code only what that Windows has, so that a call to anything newer fails to compile; such
# functions are bound at run time by name instead. Tests, which run on a newer Windows (or Wine),
# are not held to it.
function(orv_compile_for_windows minimum)
    if(NOT WIN32)
        return()
    endif()
    set(list_file ${ORV_WINDOWS_MINIMUM_DIR}/${minimum}.txt)
    file(STRINGS ${list_file} version_line REGEX "^windows [0-9]+\\.[0-9]+$")
    if(NOT version_line MATCHES "^windows ([0-9]+)\\.([0-9]+)$")
        message(FATAL_ERROR "${list_file} names no version (a line \"windows <major>.<minor>\")")
    endif()
    math(EXPR version "${CMAKE_MATCH_1} * 256 + ${CMAKE_MATCH_2}" OUTPUT_FORMAT HEXADECIMAL)
    foreach(target IN LISTS ARGN)
        target_compile_definitions(${target} PRIVATE _WIN32_WINNT=${version} WINVER=${version})
    endforeach()
endfunction()

# orv_check_windows_artefact(<target> FORMAT <pei-i386 | pei-x86-64> KIND <gui | dll>
#                            MINIMUM <minimum> [EXPORTS <file of "ordinal name" lines>])
# A test that the built file is a PE file of that format and kind that loads on that minimum
# Windows: its header asks for no newer Windows, and every function it imports is in the
# minimum's list. For a DLL, EXPORTS names the exact export table expected. Further tests check
# its version resource and, when the build signs, its signature (orv_check_version_resource,
# orv_check_signature).
function(orv_check_windows_artefact target)
    cmake_parse_arguments(PARSE_ARGV 1 check "" "FORMAT;KIND;MINIMUM;EXPORTS" "")
    if(NOT check_FORMAT OR NOT check_KIND OR NOT check_MINIMUM)
        message(FATAL_ERROR "orv_check_windows_artefact(${target}) needs FORMAT, KIND and MINIMUM")
    endif()
    add_test(NAME ${target}_artefact
             COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-pe.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}>
                     ${check_FORMAT} ${check_KIND} ${ORV_WINDOWS_MINIMUM_DIR}/${check_MINIMUM}.txt
                     ${check_EXPORTS})
    orv_check_version_resource(${target} $<TARGET_FILE:${target}>)
    orv_check_signature(${target} $<TARGET_FILE:${target}>)
endfunction()
