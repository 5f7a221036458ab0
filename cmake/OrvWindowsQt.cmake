# The static Qt and SQLite for x86_64 MinGW that scripts/build-windows-qt.sh builds, found the
# way a cross build must: inside their prefix, with the host's Qt tools (moc, rcc) beside.

list(APPEND CMAKE_FIND_ROOT_PATH ${ORV_WINDOWS_QT_DIR} ${ORV_WINDOWS_QT_DIR}/sqlite)
list(APPEND CMAKE_PREFIX_PATH ${ORV_WINDOWS_QT_DIR})
set(QT_HOST_PATH /usr)
# Debian keeps the host's Qt packages under its multiarch folder.
file(GLOB ORV_HOST_QT_CONFIG /usr/lib/*/cmake/Qt6/Qt6Config.cmake)
cmake_path(GET ORV_HOST_QT_CONFIG PARENT_PATH ORV_HOST_QT_CONFIG)
cmake_path(GET ORV_HOST_QT_CONFIG PARENT_PATH QT_HOST_PATH_CMAKE_DIR)
set(SQLite3_INCLUDE_DIR ${ORV_WINDOWS_QT_DIR}/sqlite/include CACHE PATH "SQLite's headers for MinGW")
set(SQLite3_LIBRARY ${ORV_WINDOWS_QT_DIR}/sqlite/lib/libsqlite3.a CACHE FILEPATH "SQLite for MinGW")
