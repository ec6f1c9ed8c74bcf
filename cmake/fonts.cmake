# The console fonts come from the distribution's console-data package (GPL-2.0): the CP437 VGA
# font for 8 x 16 text cells and the CP865 8 x 8 font, which differs from CP437 in three glyphs
# that common/pc/font.cpp replaces. They are turned into a C++ table at configure time.
set(PIXANE_FONT_DIR "/usr/share/consolefonts" CACHE PATH "Where the PSF console fonts are")
set(font_8x16 "${PIXANE_FONT_DIR}/default8x16.psf.gz")
set(font_8x8 "${PIXANE_FONT_DIR}/cp865-8x8.psf.gz")
foreach(f IN ITEMS ${font_8x16} ${font_8x8})
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "Font ${f} not found: install the console-data package (make deps does).")
  endif()
endforeach()

function(psf_to_bytes psf_gz out_var expected_height)
  get_filename_component(stem "${psf_gz}" NAME_WE)
  set(raw "${CMAKE_BINARY_DIR}/fonts/${stem}.psf")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/fonts")
  execute_process(COMMAND gzip -dc "${psf_gz}" OUTPUT_FILE "${raw}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not unpack ${psf_gz}")
  endif()
  # PSF1: magic 36 04, mode, height; then 256 (or 512) glyphs of `height` bytes.
  file(READ "${raw}" header LIMIT 4 HEX)
  string(SUBSTRING "${header}" 0 4 magic)
  string(SUBSTRING "${header}" 6 2 height_hex)
  math(EXPR height "0x${height_hex}")
  if(NOT magic STREQUAL "3604" OR NOT height EQUAL expected_height)
    message(FATAL_ERROR "${psf_gz} is not a PSF1 font of height ${expected_height}")
  endif()
  math(EXPR length "256 * ${height}")
  file(READ "${raw}" glyphs OFFSET 4 LIMIT ${length} HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," glyphs "${glyphs}")
  set(${out_var} "${glyphs}" PARENT_SCOPE)
endfunction()

psf_to_bytes("${font_8x16}" glyphs16 16)
psf_to_bytes("${font_8x8}" glyphs8 8)
set(PIXANE_FONT_SOURCE "${CMAKE_BINARY_DIR}/fonts/font_data.cpp")
file(WRITE "${PIXANE_FONT_SOURCE}.tmp"
"// Generated at configure time from the console-data package's fonts. Do not edit.
#include <array>
#include <cstdint>
namespace pc::font_data {
extern const std::array<std::uint8_t, 256 * 16> vga8x16;
extern const std::array<std::uint8_t, 256 * 8> raw8x8;
const std::array<std::uint8_t, 256 * 16> vga8x16{${glyphs16}};
const std::array<std::uint8_t, 256 * 8> raw8x8{${glyphs8}};
}
")
file(COPY_FILE "${PIXANE_FONT_SOURCE}.tmp" "${PIXANE_FONT_SOURCE}" ONLY_IF_DIFFERENT)
