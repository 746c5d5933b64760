# The faces the editor draws with on Linux travel inside the modules, so that
# the editor looks the same whatever fonts the machine has (see
# editor/EditorFonts.cpp). They are built in from the font packages' own files,
# and each font's copyright notice and licence, the packages' copyright files,
# go with the modules (VST3: inside the bundle; CLAP: a folder beside the module).

# Only the styles the editor draws: Carlito regular and bold for all its text,
# the condensed bold DejaVu Sans for the header's title.
set(VSR_CARRIED_FONT_FILES
    /usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf
    /usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf)

set(VSR_FONT_LICENCE_NAMES "Carlito.txt" "DejaVu.txt")
set(VSR_FONT_LICENCE_FILES
    /usr/share/doc/fonts-crosextra-carlito/copyright
    /usr/share/doc/fonts-dejavu-extra/copyright)

foreach(file IN LISTS VSR_CARRIED_FONT_FILES VSR_FONT_LICENCE_FILES)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} is missing; the modules carry it. "
            "tools/install-packages.sh installs its package (fonts-crosextra-carlito, fonts-dejavu-extra).")
    endif()
endforeach()

juce_add_binary_data(VelmorShaverRyn_CarriedFaces
    HEADER_NAME CarriedFaceData.h
    NAMESPACE CarriedFaceData
    SOURCES ${VSR_CARRIED_FONT_FILES})
# Part of the modules' insides: nothing of it is exported.
set_target_properties(VelmorShaverRyn_CarriedFaces PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Copies the fonts' licences into <folder> each time <target> is built.
function(vsr_ship_font_licences target folder)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
        VERBATIM)
    foreach(name file IN ZIP_LISTS VSR_FONT_LICENCE_NAMES VSR_FONT_LICENCE_FILES)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${file}" "${folder}/${name}"
            VERBATIM)
    endforeach()
endfunction()
