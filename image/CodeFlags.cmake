# How the images compile the library's code, whatever the target: included by
# image/Image.cmake, and by bench/ for the engine as the images build it.
find_program(IMAGE_CXX NAMES clang++ clang++-14 REQUIRED)

# General registers only: U-Boot hands an image over with SSE switched off, and the
# compiler's block copies in SSE registers fault there.
# -Oz: the image's size is a tracked figure, and -Os still unrolls and vectorizes the
# byte loops of the engine and the scanners into several times their size.
set(IMAGE_CODE_FLAGS
  -std=c++17 -Oz
  -ffreestanding -fno-exceptions -fno-rtti -fno-stack-protector -fno-threadsafe-statics
  -mno-red-zone -mno-stack-arg-probe -mgeneral-regs-only -ffunction-sections -fdata-sections
  -Wall -Wextra -Werror -I${CMAKE_SOURCE_DIR})

# The print engine is compiled for speed within size: -Os rather than -Oz, which in its
# one hot routine turns loads of constants and register moves into longer sequences.
set(IMAGE_ENGINE_SOURCE ${CMAKE_SOURCE_DIR}/print/Format.cpp)
set(IMAGE_ENGINE_FLAGS -Os)

# image_code_flags(OutVar Source): the flags, beyond IMAGE_CODE_FLAGS, that Source takes.
function(image_code_flags OutVar src)
  if(src STREQUAL IMAGE_ENGINE_SOURCE)
    set(${OutVar} ${IMAGE_ENGINE_FLAGS} PARENT_SCOPE)
  else()
    set(${OutVar} "" PARENT_SCOPE)
  endif()
endfunction()
