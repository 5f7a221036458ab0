# What every Windows deliverable says about itself: the product, its publisher and copyright, in
# the version resource of each file (one template, cmake/version.rc.in) and in the entries the
# installers write to the list of installed programs.

set(ORV_PRODUCT_NAME "Orvalis")
set(ORV_COMPANY_NAME "Orvalis")
set(ORV_COPYRIGHT "Copyright (C) 2027 ${ORV_COMPANY_NAME}")
# Where the list of installed programs sends an administrator for help.
set(ORV_SUPPORT_URL "https://orvalis.example/support")

# orv_version_resource(<target> DESCRIPTION <text>): gives the program or DLL a version resource
# with the project's version, ${target}_version.rc in the current binary folder.
function(orv_version_resource target)
    cmake_parse_arguments(PARSE_ARGV 1 resource "" "DESCRIPTION" "")
    if(NOT resource_DESCRIPTION)
        message(FATAL_ERROR "orv_version_resource(${target}) needs a DESCRIPTION")
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        set(ORV_RESOURCE_FILE_TYPE VFT_DLL)
        set(ORV_RESOURCE_FILE_NAME ${target}${CMAKE_SHARED_LIBRARY_SUFFIX})
    else()
        set(ORV_RESOURCE_FILE_TYPE VFT_APP)
        set(ORV_RESOURCE_FILE_NAME ${target}${CMAKE_EXECUTABLE_SUFFIX})
    endif()
    set(ORV_RESOURCE_DESCRIPTION ${resource_DESCRIPTION})
    set(ORV_RESOURCE_INTERNAL_NAME ${target})
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc
                   @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
endfunction()

# orv_check_version_resource(<name> <file>): a test, <name>_version, that the file's version
# resource carries the project's version, product, publisher and copyright.
function(orv_check_version_resource name file)
    find_program(ORV_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
    add_test(NAME ${name}_version
             COMMAND ${ORV_PYTHON3} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-version-resource.py ${file}
                     ${PROJECT_VERSION} ${ORV_PRODUCT_NAME} ${ORV_COMPANY_NAME} ${ORV_COPYRIGHT})
endfunction()
