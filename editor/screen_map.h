#pragma once
// The editor's screen map: where the palette strip, the zoomed grid with its lines and the
// working copy lie in the mode 0x13 frame buffer (offset = 320 · line + column). The editor
// draws by these numbers and Calc_Coords snaps the mouse to the same cells; the tests and the
// documentation's tools take them from here to point the mouse at those places. Numbers only:
// this header includes nothing of the editor, so that they can.

#include <cstdint>

namespace screen_map {

inline constexpr int line_bytes = 320;

// The mouse cells of the editor's screen are cell_pitch pixels square (sval there): cell
// (acxm, acym) covers columns cell_pitch·acxm.., lines cell_pitch·acym.., and Calc_Coords
// snaps to the pixel snap_inset columns into it.
inline constexpr int cell_pitch = 5;
inline constexpr int snap_inset = 1;

// The zoomed grid: cell (r, c) of the object is mouse cell (grid_acxm + c, grid_acym + r), its
// 4 x 4 block from that cell's snapped pixel.
inline constexpr int grid_acxm = 10;
inline constexpr int grid_acym = 13;
inline constexpr int grid_column = cell_pitch * grid_acxm + snap_inset;  // 51
inline constexpr int grid_line = cell_pitch * grid_acym;                 // 65
inline constexpr std::int32_t grid_cells = line_bytes * grid_line + grid_column;  // 20851
// The grid lines lie between the cells: the first a pixel left of and above cell (0, 0), the
// others cell_pitch apart, 17 each way, each as long as the grid is wide.
inline constexpr int grid_lines_column = grid_column - 1;  // 50
inline constexpr int grid_lines_line = grid_line - 1;      // 64
inline constexpr int grid_span = 16 * cell_pitch;          // 80

// The working copy: pixel (r, c) of the object at line copy_line + r, column copy_column + c.
inline constexpr int copy_line = 113;
inline constexpr int copy_column = 270;
inline constexpr std::int32_t working_copy = line_bytes * copy_line + copy_column;  // 36430

// The palette strip: the 4 x 4 swatch of colour k + 1 (k = 0..254) at line
// strip_line + cell_pitch·(k / strip_row), column strip_column + cell_pitch·(k mod strip_row).
inline constexpr int strip_line = 1;
inline constexpr int strip_column = 2;
inline constexpr int strip_row = 63;
inline constexpr std::int32_t strip = line_bytes * strip_line + strip_column;  // 322

}  // namespace screen_map
