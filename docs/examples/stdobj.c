/* stdobj: prints one object of a .std file as text.
 *
 *     stdobj FILE.std OBJECT
 *
 * A .std file is 100 blocks of 256 bytes, nothing else. Block k is object k, which the
 * editor shows as row k / 10, position k % 10; its bytes are the 16 x 16 pixels, top row
 * first, each row from left to right, each byte a colour of the default VGA palette.
 * The program prints the object as 16 lines of 16 colour numbers, colour 0 as a dot. */

#include <stdio.h>
#include <stdlib.h>

enum { SIDE = 16, BLOCK = SIDE * SIDE, OBJECTS = 100 };

int main(int argc, char **argv)
{
    unsigned char pixels[BLOCK];
    char *end;
    long object;
    FILE *in;
    int row, col;

    if (argc != 3) {
        fprintf(stderr, "usage: stdobj FILE.std OBJECT\n");
        return 2;
    }
    object = strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || object < 0 || object >= OBJECTS) {
        fprintf(stderr, "stdobj: OBJECT is a number from 0 to 99\n");
        return 2;
    }

    in = fopen(argv[1], "rb");
    if (in == NULL) {
        fprintf(stderr, "stdobj: cannot open %s\n", argv[1]);
        return 1;
    }
    /* Only the block asked for is read: a reader needs nothing else of the file. */
    if (fseek(in, object * BLOCK, SEEK_SET) != 0 || fread(pixels, 1, BLOCK, in) != BLOCK) {
        fprintf(stderr, "stdobj: %s holds no object %ld\n", argv[1], object);
        fclose(in);
        return 1;
    }
    fclose(in);

    printf("object %ld: row %ld, position %ld\n", object, object / 10, object % 10);
    for (row = 0; row < SIDE; ++row) {
        for (col = 0; col < SIDE; ++col) {
            int colour = pixels[row * SIDE + col];
            if (colour == 0)
                printf("   .");
            else
                printf("%4d", colour);
        }
        printf("\n");
    }
    return 0;
}
