# ORV_SCHEMA_VERSION: the version of the inventory's tables that both schema scripts record, which
# setup and the console compare with a database's own.
foreach(script sqlserver.sql sqlite.sql)
    set(path ${PROJECT_SOURCE_DIR}/schema/${script})
    file(STRINGS ${path} version_line REGEX "tsysSchemaVersion AS SELECT [0-9]+ AS SchemaVersion")
    if(NOT version_line MATCHES "SELECT ([0-9]+) AS")
        message(FATAL_ERROR "schema/${script} records no schema version")
    endif()
    if(DEFINED ORV_SCHEMA_VERSION AND NOT ORV_SCHEMA_VERSION EQUAL CMAKE_MATCH_1)
        message(FATAL_ERROR "schema/sqlserver.sql and schema/sqlite.sql record different schema versions")
    endif()
    set(ORV_SCHEMA_VERSION ${CMAKE_MATCH_1})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
endforeach()
