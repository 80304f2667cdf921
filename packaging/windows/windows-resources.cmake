# SPDX-License-Identifier: MIT
# ink_windows_resources(TARGET DESCRIPTION): gives one of Inkfolio's Windows programs
# its icon, application manifest and version information (program.rc.in,
# program.manifest.in), DESCRIPTION being what Windows shows as its description.
include_guard(GLOBAL)

function(ink_windows_resources target description)
    set(INK_NAME ${target})
    set(INK_DESCRIPTION ${description})
    set(INK_ICON ${PROJECT_SOURCE_DIR}/assets/inkfolio.ico)
    set(INK_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    set(INK_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
    set(INK_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)
    # The licence's copyright line names the authors; Windows shows it with the sign.
    file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright \\(c\\) " "© " INK_COPYRIGHT "${copyright}")
    string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" INK_AUTHORS "${copyright}")
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.manifest.in ${INK_MANIFEST} @ONLY)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.rc.in ${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    # windres does not see that the resources include these.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${INK_ICON};${INK_MANIFEST}")
endfunction()
