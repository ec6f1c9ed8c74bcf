// Reading mirx1.std: 100 blocks of 256 pixels, block k into object k.
#include "anim.h"
#include "file_commit/input_file.h"

void fileread() {
    // Only a regular file: a directory, a FIFO or a device is as a file that is not there.
    in = file_commit::fopen_regular("mirx1.std");
    if (in == nullptr) {
        dos::eprintf("Cannot open input file.\n");
        return;
    }
    // No end-of-file test, as in the original: past the end every read is EOF, which lands in
    // the byte as 255.
    for (fshape& object : fshp)
        for (int i = 0; i < object_pixels; ++i) object.shp[i] = static_cast<std::uint8_t>(std::fgetc(in));
    std::fclose(in);
    in = nullptr;
}
