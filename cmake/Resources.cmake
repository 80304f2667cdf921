# SPDX-License-Identifier: MIT
# rcc's first format stores no modification time of the files, which would follow the time of
# the checkout or of the build that made them.
set(ink_rcc_options --format-version 1)

# ink_add_resources(TARGET QRC): compiles the files that QRC lists into TARGET,
# under the QRC's prefix. The .qrc stays the one list of them (Qt Designer reads
# it too); resources added to a target register on their own, also from a
# static library, so no code calls Q_INIT_RESOURCE.
function(ink_add_resources target qrc)
    get_filename_component(qrc_dir ${qrc} DIRECTORY)
    get_filename_component(name ${qrc} NAME_WE)
    file(READ ${qrc} contents)
    string(REGEX MATCH "prefix=\"([^\"]*)\"" _ "${contents}")
    set(prefix ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "<file>[^<]+</file>" files "${contents}")
    list(TRANSFORM files REPLACE "</?file>" "")
    list(TRANSFORM files PREPEND ${qrc_dir}/)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})
    qt_add_resources(${target} ${name} PREFIX ${prefix} BASE ${qrc_dir} FILES ${files}
                     OPTIONS ${ink_rcc_options})
endfunction()
