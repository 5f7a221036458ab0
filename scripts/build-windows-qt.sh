#!/usr/bin/env bash
# Builds the static Qt and SQLite for x86_64 MinGW that orvconsole.exe links, from Debian's own
# source packages (the same versions as the host's Qt tools, which a cross build runs), into a
# cache outside the tree. Progress goes to standard error; the installation prefix is the one
# line on standard output. A prefix is reused as long as nothing that changes what it holds has
# changed (the source and compiler versions, the options below, the toolchain file); otherwise
# a new one is built beside it.
#
# ORV_CACHE_DIR moves the cache (default ~/.cache/orvalis). A build takes 25 to 40 minutes on
# two cores and about 4 GB of disk while it runs; the result is about 110 MB.
set -euo pipefail
exec 3>&1 1>&2

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ORV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvalis}
toolchain=$root/cmake/toolchain-mingw-x86_64.cmake

# Only what the console uses: Widgets, Sql with the ODBC and SQLite drivers, Test. Without
# Direct2D, Qt 6.4 leaves the DirectWrite font database out of QtGui while its Windows plugin
# still refers to it, so that goes too; the plugin's default, GDI's font database, stays.
# (Debian's tarball lacks wintab.h, hence no tablet events.)
qt_options=(-xplatform win32-g++ -qt-host-path /usr -static -static-runtime -release
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-feature-network -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -no-feature-tabletevent -no-feature-direct2d -no-feature-directwrite3
    -no-feature-vulkan -no-feature-gif -no-feature-ico -no-feature-jpeg
    -sql-odbc -sql-sqlite -system-sqlite -no-sql-psql -no-sql-mysql -no-sql-ibase -no-sql-oci
    -no-sql-db2 -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre)
sqlite_flags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_LOAD_EXTENSION)

package_version() { dpkg-query -W -f='${Version}' "$1"; }
qt_version=$(package_version qt6-base-dev)
sqlite_version=$(package_version libsqlite3-dev)
compiler_version=$(package_version g++-mingw-w64-x86-64-posix)

key=$({
    echo "$qt_version $sqlite_version $compiler_version"
    echo "${qt_options[*]} ${sqlite_flags[*]}"
    cat "$toolchain"
} | sha256sum | cut -c1-12)
prefix=$cache/qt-${qt_version%%+*}-mingw64-$key
if [ -f "$prefix/.complete" ]; then
    echo "build-windows-qt: reusing $prefix"
    echo "$prefix" >&3
    exit 0
fi

work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work"
cd "$work"
started=$SECONDS

# apt-get source needs deb-src lines. They go into a private apt state, not the system's, made
# from the machine's own Debian archive entries.
apt_dir=$work/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
{
    shopt -s nullglob
    awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian/ && /Types:[^\n]*deb/ {
        sub(/Types:[^\n]*/, "Types: deb-src"); print }' /etc/apt/sources.list.d/*.sources
} >"$apt_dir/parts/debian.sources"
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list
fi >"$apt_dir/sources.list"
apt=(apt-get -q -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/parts" -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")
"${apt[@]}" update >/dev/null
"${apt[@]}" source --download-only "qt6-base=$qt_version" "sqlite3=$sqlite_version"

# SQLite: Debian's tarball is the full source tree; its amalgamation is made on the host.
mkdir sqlite-src sqlite-host
tar -xf sqlite3_*.orig.tar.* -C sqlite-src --strip-components=1
(cd sqlite-host && ../sqlite-src/configure --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
sqlite=$prefix/sqlite
mkdir -p "$sqlite/include" "$sqlite/lib"
x86_64-w64-mingw32-gcc-posix "${sqlite_flags[@]}" -c sqlite-host/sqlite3.c -o sqlite3.o
x86_64-w64-mingw32-ar rcs "$sqlite/lib/libsqlite3.a" sqlite3.o
cp sqlite-host/sqlite3.h sqlite-src/src/sqlite3ext.h "$sqlite/include/"

mkdir qt-src qt-build
tar -xf qt6-base_*.orig.tar.* -C qt-src --strip-components=1
cd qt-build
../qt-src/configure -prefix "$prefix" "${qt_options[@]}" \
    -- -G Ninja "-DCMAKE_TOOLCHAIN_FILE=$toolchain" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "-DSQLite3_INCLUDE_DIR=$sqlite/include" "-DSQLite3_LIBRARY=$sqlite/lib/libsqlite3.a" >configure.log
cmake --build . --parallel "$(nproc)"
cmake --install . >/dev/null

cd "$cache"
rm -rf "$work"
printf 'qt6-base %s\nsqlite3 %s\nmingw %s\nbuilt in %d s\n' "$qt_version" "$sqlite_version" \
    "$compiler_version" $((SECONDS - started)) >"$prefix/.complete"
echo "build-windows-qt: built $prefix in $((SECONDS - started)) s"
echo "$prefix" >&3
