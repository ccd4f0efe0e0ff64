# The Windows program links everything statically, the C++ runtime and winpthreads too: a disc's
# tavimo.exe needs nothing but Windows' own DLLs (without libstdc++-6.dll beside it, a dynamically
# linked one exits before its first line runs, with no message).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(PKG_CONFIG_ARGN --static)
add_link_options(-static -static-libgcc -static-libstdc++)
# The static libarchive and libzip: their headers would otherwise declare their functions imported.
add_compile_definitions(LIBARCHIVE_STATIC ZIP_STATIC)
# libarchive installs its static library under a name of its own, and names none of the libraries
# it needs: zlib and Windows' own (bcrypt for its random numbers, advapi32), at the end of every link.
find_library(LibArchive_LIBRARY NAMES archive_static)
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lz -lbcrypt -ladvapi32")
string(APPEND CMAKE_C_STANDARD_LIBRARIES " -lz -lbcrypt -ladvapi32")
