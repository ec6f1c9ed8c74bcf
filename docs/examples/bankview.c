/* bankview: reads the editor's four files and draws an object, or the layout's window, into
 * a picture of mode 0x13: 320 x 200 pixels, one byte each, a colour of the default palette.
 *
 *     bankview NAME object K X Y OUT    object K with its top-left corner at (X, Y)
 *     bankview NAME window X Y OUT      20 x 11 cells of the layout from map column X, row Y,
 *                                       as the layout screen shows them
 *
 * NAME.std holds the pixels, NAME.inf the records with their flags, NAME.dat the row table
 * and NAME.map the layout, as the editor saves them. OUT gets the picture's 64000 bytes, the
 * bytes a DOS program copies to the screen at A000:0000. Every read is checked: a file that
 * is missing, short or too long, or a map with something other than 10000 numbers, is
 * refused with a message. Nothing is allocated: the files go into one static record of
 * 30 KB, and the map keeps only the 50 rows the layout screen shows. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    SIDE = 16,                     /* an object is 16 x 16 pixels */
    PIXELS = SIDE * SIDE,
    OBJECTS = 100,                 /* 10 rows of 10 */
    RECORD = 272,                  /* a record of NAME.inf */
    FLAG_AT = 8,                   /* its flag word: 1 when the object holds data */
    ROWS = 10,
    ROW_RECORD = 66,               /* a record of NAME.dat */
    OBJCOUNT_AT = 22,              /* its counter of the row's objects */
    MAP_COLUMNS = 100,
    MAP_ROWS = 100,                /* in the file */
    SHOWN_ROWS = 50,               /* the rows the layout screen shows */
    WINDOW_COLUMNS = 20,
    WINDOW_ROWS = 11,
    SCREEN_WIDTH = 320,
    SCREEN_HEIGHT = 200
};

struct bank {
    unsigned char pixels[OBJECTS][PIXELS];  /* NAME.std: object k's pixels, row by row */
    unsigned char used[OBJECTS];            /* NAME.inf: 1 where the flag says it holds data */
    int row_count[ROWS];                    /* NAME.dat: each row's objcount */
    signed char map[SHOWN_ROWS][MAP_COLUMNS]; /* NAME.map: object at [y][x], -1 for none */
};

static struct bank bank;
static unsigned char screen[SCREEN_WIDTH * SCREEN_HEIGHT];

static int fail(const char *what, const char *file)
{
    fprintf(stderr, "bankview: %s %s\n", what, file);
    return 0;
}

/* Opens NAME + ext into `file`, the name kept in `path` for messages. */
static FILE *open_file(const char *name, const char *ext, char *path)
{
    FILE *in;
    if (strlen(name) > 8) {
        fail("the editor saves names of up to 8 characters, not", name);
        return NULL;
    }
    strcpy(path, name);
    strcat(path, ext);
    in = fopen(path, "rb");
    if (in == NULL)
        fail("cannot open", path);
    return in;
}

/* The file must end here: the editor's files have one length each. */
static int at_end(FILE *in, const char *path)
{
    int ok = getc(in) == EOF && !ferror(in);
    fclose(in);
    return ok ? 1 : fail("is not as long as the editor writes it:", path);
}

static int word_at(const unsigned char *bytes, int at)
{
    long value = bytes[at] | (long)bytes[at + 1] << 8;  /* little-endian, signed */
    return (int)(value >= 32768L ? value - 65536L : value);
}

static int read_std(const char *name)
{
    char path[16];
    FILE *in = open_file(name, ".std", path);
    if (in == NULL)
        return 0;
    if (fread(bank.pixels, PIXELS, OBJECTS, in) != OBJECTS) {
        fclose(in);
        return fail("is too short:", path);
    }
    return at_end(in, path);
}

static int read_inf(const char *name)
{
    unsigned char record[RECORD];
    char path[16];
    int k;
    FILE *in = open_file(name, ".inf", path);
    if (in == NULL)
        return 0;
    for (k = 0; k < OBJECTS; ++k) {
        if (fread(record, RECORD, 1, in) != 1) {
            fclose(in);
            return fail("is too short:", path);
        }
        bank.used[k] = word_at(record, FLAG_AT) == 1;
    }
    return at_end(in, path);
}

static int read_dat(const char *name)
{
    unsigned char record[ROW_RECORD];
    char path[16];
    int r;
    FILE *in = open_file(name, ".dat", path);
    if (in == NULL)
        return 0;
    for (r = 0; r < ROWS; ++r) {
        if (fread(record, ROW_RECORD, 1, in) != 1) {
            fclose(in);
            return fail("is too short:", path);
        }
        bank.row_count[r] = word_at(record, OBJCOUNT_AT);
    }
    return at_end(in, path);
}

/* 10000 numbers, row by row; a cell that names no object (negative, or above 99) shows none. */
static int read_map(const char *name)
{
    char path[16];
    long cell;
    int x, y;
    FILE *in = open_file(name, ".map", path);
    if (in == NULL)
        return 0;
    for (y = 0; y < MAP_ROWS; ++y)
        for (x = 0; x < MAP_COLUMNS; ++x) {
            if (fscanf(in, "%ld", &cell) != 1 || cell < -32768L || cell > 32767L) {
                fclose(in);
                return fail("does not hold 10000 numbers of 16 bits:", path);
            }
            if (y < SHOWN_ROWS)
                bank.map[y][x] = (signed char)(cell >= 0 && cell < OBJECTS ? cell : -1);
        }
    if (fscanf(in, "%ld", &cell) == 1) {
        fclose(in);
        return fail("holds more than 10000 numbers:", path);
    }
    fclose(in);
    return 1;
}

int load_bank(const char *name)
{
    return read_std(name) && read_inf(name) && read_dat(name) && read_map(name);
}

/* Object k with its top-left corner at (x, y), colour 0 included, as the editor draws it; what
 * falls outside the screen is left out. A game leaves colour 0 out to see through it. */
void draw_object(int k, int x, int y)
{
    int row, col;
    for (row = 0; row < SIDE; ++row)
        for (col = 0; col < SIDE; ++col)
            if (x + col >= 0 && x + col < SCREEN_WIDTH && y + row >= 0 && y + row < SCREEN_HEIGHT)
                screen[(y + row) * SCREEN_WIDTH + x + col] = bank.pixels[k][row * SIDE + col];
}

/* The layout screen's window: 20 x 11 cells from map column `column`, row `row`, down from the
 * top of the screen; a cell with no object is colour 0. */
void draw_window(int column, int row)
{
    int c, r, i;
    for (r = 0; r < WINDOW_ROWS; ++r)
        for (c = 0; c < WINDOW_COLUMNS; ++c) {
            int v = bank.map[row + r][column + c];
            if (v >= 0) {
                draw_object(v, SIDE * c, SIDE * r);
                continue;
            }
            for (i = 0; i < SIDE; ++i)
                memset(screen + (SIDE * r + i) * SCREEN_WIDTH + SIDE * c, 0, SIDE);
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
    int window = argc == 6 && strcmp(argv[2], "window") == 0;
    int object = argc == 7 && strcmp(argv[2], "object") == 0;

    if (!window && !object) {
        fprintf(stderr, "usage: bankview NAME object K X Y OUT | bankview NAME window X Y OUT\n");
        return 2;
    }
    if (object ? !number(argv[3], 0, OBJECTS - 1, &k) || !number(argv[4], -SIDE, SCREEN_WIDTH, &x) ||
                     !number(argv[5], -SIDE, SCREEN_HEIGHT, &y)
               : !number(argv[3], 0, MAP_COLUMNS - WINDOW_COLUMNS, &x) ||
                     !number(argv[4], 0, SHOWN_ROWS - WINDOW_ROWS, &y)) {
        fprintf(stderr, "bankview: K is 0 to 99; the window starts in columns 0 to 80, rows 0 to 39\n");
        return 2;
    }
    if (!load_bank(argv[1]))
        return 1;
    if (object) {
        printf("object %ld: row %ld, position %ld, %s; %d in its row\n", k, k / 10, k % 10,
               bank.used[k] ? "used" : "empty", bank.row_count[k / 10]);
        draw_object((int)k, (int)x, (int)y);
    } else {
        draw_window((int)x, (int)y);
    }

    out = fopen(argv[argc - 1], "wb");
    written = out != NULL && fwrite(screen, sizeof screen, 1, out) == 1;
    if (out != NULL && fclose(out) != 0)
        written = 0;
    if (!written) {
        fail("cannot write", argv[argc - 1]);
        return 1;
    }
    return 0;
}
