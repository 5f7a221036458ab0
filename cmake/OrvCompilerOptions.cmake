# Compiler settings shared by every target of the project.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)

if(ORV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
    # Unicode Win32 entry points everywhere, and no min/max macros in the way of <algorithm>. Which
    # Windows the headers declare is each directory's choice (orv_compile_for_windows).
    add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
    # Ship no MinGW runtime DLLs: libgcc, libstdc++ and winpthread are linked in.
    add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)
endif()
