# Cross build for arm64 Linux on a Debian machine: Debian's cross compiler, the :arm64
# libraries installed through multiarch (scripts/test-cross.sh installs them), and the
# programs and tests run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of the arm64 libraries")

# The libraries of the build machine's own processor must not be taken by mistake:
# multiarch keeps each processor's libraries in a folder of its own, and only the arm64
# one is searched.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

find_program(KV_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KV_QEMU_AARCH64})
