# SPDX-License-Identifier: MIT
# ink_system_sides(TARGET NAME... [X11 NAME...]) adds to TARGET the side of each two-sided
# room NAME (ARCHITECTURE.md) that the system built for takes: NAMEWindows.cpp on Windows,
# and elsewhere NAMEPosix.cpp, or NAMEX11.cpp for a NAME listed after X11.
function(ink_system_sides target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "X11")
    foreach(name ${ARG_UNPARSED_ARGUMENTS} ${ARG_X11})
        if(WIN32)
            target_sources(${target} PRIVATE ${name}Windows.cpp)
        elseif(name IN_LIST ARG_X11)
            target_sources(${target} PRIVATE ${name}X11.cpp)
        else()
            target_sources(${target} PRIVATE ${name}Posix.cpp)
        endif()
    endforeach()
endfunction()
