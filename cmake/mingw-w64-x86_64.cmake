# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (posix
# threads, for std::thread and std::mutex). Libraries and headers come only
# from the MinGW root and the prefix given in VSR_WINDOWS_PREFIX (the image
# libraries built by tools/build-windows-libraries.sh); CMake packages may also
# come from the build machine, because the framework's package is used as is:
# its code generator (juceaide) runs on the build machine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VSR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VSR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VSR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VSR_MINGW_TRIPLE}-windres)

# try_compile projects get a fresh cache: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VSR_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "/usr/${VSR_MINGW_TRIPLE}")
if(VSR_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${VSR_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

if(NOT JUCE_DIR)
    file(GLOB VSR_HOST_JUCE_DIRS "/usr/lib/x86_64-linux-gnu/cmake/JUCE-*")
    list(SORT VSR_HOST_JUCE_DIRS)
    list(POP_BACK VSR_HOST_JUCE_DIRS VSR_HOST_JUCE_DIR)
    set(JUCE_DIR "${VSR_HOST_JUCE_DIR}" CACHE PATH "The framework's CMake package on the build machine")
endif()

# Only Windows system DLLs at run time: the compiler's runtime, zlib and the
# image libraries go into each module.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine on the build machine.
find_program(VSR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VSR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${VSR_WINE}")
endif()
