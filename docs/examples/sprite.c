/* sprite: draws an object, or the layout's window, from the arrays of a header that pixsheet
 * wrote, into a picture of mode 0x13 as bankview does; the editor's files are not needed.
 *
 *     pixsheet c NAME.inf sprites.h --map NAME.map
 *     cc -o sprite sprite.c
 *     sprite object K X Y OUT    object K with its top-left corner at (X, Y)
 *     sprite window X Y OUT      20 x 11 cells of the layout from map column X, row Y
 *
 * OUT gets the picture's 64000 bytes. A DOS program draws into the screen at A000:0000
 * instead of `screen`. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sprites.h"

enum { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 200, WINDOW_COLUMNS = 20, WINDOW_ROWS = 11 };

static unsigned char screen[SCREEN_WIDTH * SCREEN_HEIGHT];

/* Object k with its top-left corner at (x, y), colour 0 included; what falls outside the
 * screen is left out. */
static void draw_object(int k, int x, int y)
{
    int row, col;
    for (row = 0; row < SPRITES_SIDE; ++row)
        for (col = 0; col < SPRITES_SIDE; ++col)
            if (x + col >= 0 && x + col < SCREEN_WIDTH && y + row >= 0 && y + row < SCREEN_HEIGHT)
                screen[(y + row) * SCREEN_WIDTH + x + col] = sprites_objects[k][row * SPRITES_SIDE + col];
}

/* The layout screen's window; a cell with no object (-1) is colour 0. */
static void draw_window(int column, int row)
{
    int c, r, i;
    for (r = 0; r < WINDOW_ROWS; ++r)
        for (c = 0; c < WINDOW_COLUMNS; ++c) {
            int v = sprites_map[row + r][column + c];
            if (v >= 0) {
                draw_object(v, SPRITES_SIDE * c, SPRITES_SIDE * r);
                continue;
            }
            for (i = 0; i < SPRITES_SIDE; ++i)
                memset(screen + (SPRITES_SIDE * r + i) * SCREEN_WIDTH + SPRITES_SIDE * c, 0, SPRITES_SIDE);
        }
}

static int number(const char *text, long lowest, long highest, long *value)
{
    char *end;
    *value = strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && *value >= lowest && *value <= highest;
}

int main(int argc, char **argv)
{
    long k = 0, x, y;
    FILE *out;
    int written;
    int window = argc == 5 && strcmp(argv[1], "window") == 0;
    int object = argc == 6 && strcmp(argv[1], "object") == 0;

    if (object && number(argv[2], 0, SPRITES_OBJECTS - 1, &k) && number(argv[3], -SPRITES_SIDE, SCREEN_WIDTH, &x) &&
        number(argv[4], -SPRITES_SIDE, SCREEN_HEIGHT, &y)) {
        draw_object((int)k, (int)x, (int)y);
    } else if (window && number(argv[2], 0, SPRITES_MAP_COLUMNS - WINDOW_COLUMNS, &x) &&
               number(argv[3], 0, SPRITES_MAP_ROWS - WINDOW_ROWS, &y)) {
        draw_window((int)x, (int)y);
    } else {
        fprintf(stderr, "usage: sprite object K X Y OUT | sprite window X Y OUT\n");
        return 2;
    }

    out = fopen(argv[argc - 1], "wb");
    written = out != NULL && fwrite(screen, sizeof screen, 1, out) == 1;
    if (out != NULL && fclose(out) != 0)
        written = 0;
    if (!written) {
        fprintf(stderr, "sprite: cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
