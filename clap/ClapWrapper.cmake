# The CLAP layer's sources and export list, for a module target that wraps a
# juce::AudioProcessor. The module target adds its own definition file.
set(CLAP_WRAPPER_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/wrapper/ClapEntry.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/wrapper/EditorHost.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/wrapper/HostEventLoop.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/wrapper/ParameterMap.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/wrapper/PluginInstance.cpp")

# Only the entry symbol leaves the module.
set(CLAP_WRAPPER_EXPORT_MAP "${CMAKE_CURRENT_LIST_DIR}/wrapper/clap-entry.map")
