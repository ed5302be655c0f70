# Cross build for the station's board (32-bit ARM, hard-float) with Debian's
# cross compiler and the :armhf multiarch libraries; scripts/build --board uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# 64-bit file offsets and inode numbers: without them readdir and stat fail
# (EOVERFLOW) on large file systems, and under emulation on any 64-bit host.
set(CMAKE_C_FLAGS_INIT -D_FILE_OFFSET_BITS=64)
set(CMAKE_CXX_FLAGS_INIT -D_FILE_OFFSET_BITS=64)

# Headers are shared by every architecture; libraries only from the board's
# multiarch folder, tools (moc, rcc, lrelease) from the host.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
# -dev packages that cannot be installed beside their native twin are
# unpacked here by scripts/install-deps --board.
set(STATION_BOARD_UNPACKED ${CMAKE_CURRENT_LIST_DIR}/../build-armhf/unpacked)
if(IS_DIRECTORY ${STATION_BOARD_UNPACKED})
  set(ENV{PKG_CONFIG_PATH} ${STATION_BOARD_UNPACKED}/usr/lib/arm-linux-gnueabihf/pkgconfig)
endif()

# Unit tests and build-time tools run under user-mode emulation.
find_program(STATION_QEMU_ARM NAMES qemu-arm-static qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${STATION_QEMU_ARM})
