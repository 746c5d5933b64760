# Mends to Debian's framework package, carried as patches in
# cmake/framework-patches/ (one file a mend; see the README). At configure time
# the framework modules that the patches touch are copied from the system's
# framework folder into the build folder and patched there; the module targets
# that find_package(JUCE) defined are then pointed at that copy. The system's
# framework folder is only read. A patch that does not apply stops the
# configure step with its name.
#
# VSR_SKIP_FRAMEWORK_PATCHES lists patch file names to leave out, only to see a
# test fail without its mend.

set(VSR_SKIP_FRAMEWORK_PATCHES "" CACHE STRING
    "Framework patches (file names in cmake/framework-patches) to leave out, for testing only")

function(vsr_patch_framework_modules)
    set(patch_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/framework-patches")
    file(GLOB patches CONFIGURE_DEPENDS "${patch_dir}/*.patch")
    list(SORT patches)
    # A changed patch configures again, which makes a fresh copy.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    set(applied)
    set(modules)
    set(fingerprint "${JUCE_MODULES_DIR} ${JUCE_VERSION}")

    foreach(patch IN LISTS patches)
        get_filename_component(name "${patch}" NAME)

        if(name IN_LIST VSR_SKIP_FRAMEWORK_PATCHES)
            message(STATUS "Framework patch ${name}: left out (VSR_SKIP_FRAMEWORK_PATCHES)")
            continue()
        endif()

        list(APPEND applied "${patch}")
        file(SHA256 "${patch}" hash)
        string(APPEND fingerprint " ${name}:${hash}")

        # The first folder of every patched path names a module.
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")

        foreach(line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^/]+)/.*$" "\\1" module "${line}")
            list(APPEND modules "${module}")
        endforeach()
    endforeach()

    list(REMOVE_DUPLICATES modules)

    if(NOT modules)
        return()
    endif()

    set(copy "${PROJECT_BINARY_DIR}/framework-modules")
    set(stamp "${copy}/patches-applied.txt")

    # A fresh copy only when the patches or the framework change, so that
    # configuring again does not rebuild the patched modules.
    set(previous "")

    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
    endif()

    if(NOT previous STREQUAL fingerprint)
        find_program(VSR_PATCH_PROGRAM patch REQUIRED)
        file(REMOVE_RECURSE "${copy}")

        foreach(module IN LISTS modules)
            if(NOT IS_DIRECTORY "${JUCE_MODULES_DIR}/${module}")
                message(FATAL_ERROR "Framework patches: no module ${module} in ${JUCE_MODULES_DIR}")
            endif()

            file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${copy}")
        endforeach()

        foreach(patch IN LISTS applied)
            get_filename_component(name "${patch}" NAME)
            execute_process(
                COMMAND "${VSR_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                        --reject-file=- -d "${copy}" -i "${patch}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)

            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${copy}")
                message(FATAL_ERROR "Framework patch ${name} does not apply to the framework in ${JUCE_MODULES_DIR}:\n${output}")
            endif()

            message(STATUS "Framework patch ${name}: applied")
        endforeach()

        file(WRITE "${stamp}" "${fingerprint}")
    endif()

    # Sources: the patched modules' own sources (for the plug-in client, those
    # of its per-format targets) come from the copy.
    get_property(module_targets GLOBAL PROPERTY _juce_module_names)

    foreach(target IN ITEMS juce_audio_plugin_client_utils AU AUv3 AAX LV2 Standalone Unity VST VST3)
        if(NOT target MATCHES "^juce_")
            set(target "juce_audio_plugin_client_${target}")
        endif()

        if(TARGET ${target})
            list(APPEND module_targets ${target})
        endif()
    endforeach()

    foreach(target IN LISTS module_targets)
        get_target_property(sources ${target} INTERFACE_SOURCES)

        if(sources)
            foreach(module IN LISTS modules)
                string(REPLACE "${JUCE_MODULES_DIR}/${module}/" "${copy}/${module}/" sources "${sources}")
            endforeach()

            set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
        endif()
    endforeach()

    # Headers: every module's include folder gets the copy in front, so that
    # <juce_gui_basics/...> means the patched files in every source that
    # includes them, and each header is read from one place only.
    get_property(module_names GLOBAL PROPERTY _juce_module_names)

    foreach(target IN LISTS module_names)
        get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)

        if(NOT includes)
            set(includes "")
        endif()

        list(REMOVE_ITEM includes "${copy}")
        set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${copy};${includes}")
    endforeach()

    foreach(module IN LISTS modules)
        set_property(TARGET ${module} PROPERTY INTERFACE_JUCE_MODULE_PATH "${copy}")
    endforeach()
endfunction()

vsr_patch_framework_modules()
