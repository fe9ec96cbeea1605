# Shared part of the two MinGW-w64 toolchains; QUILLORA_TRIPLET names the compiler.
set(CMAKE_C_COMPILER   ${QUILLORA_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLORA_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUILLORA_TRIPLET}-windres)
set(CMAKE_OBJDUMP      ${QUILLORA_TRIPLET}-objdump CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLORA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Without full -static, std::thread still pulls in libwinpthread-1.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
