// A build without libpng: the programs and their hosts run all the same, and every picture they
// are asked to write or read fails the way a full disk would, with a reason the host prints
// ("cannot write shot.png (Operation not supported)").
#include <cerrno>

#include "png/png_reader.h"
#include "png/png_writer.h"

namespace pngio {

namespace {

bool not_built() {
    errno = ENOTSUP;
    return false;
}

Picture not_read() {
    Picture p;
    p.error = "this build reads no PNG files (it was made without libpng)";
    return p;
}

}  // namespace

bool write_indexed(std::FILE*, int, int, std::span<const std::uint8_t>, std::span<const pixels::Rgb, 256>, bool,
                   std::optional<std::uint8_t>) {
    return not_built();
}
bool write_rgb(std::FILE*, const pixels::Image&) { return not_built(); }

Picture read_png(std::span<const std::uint8_t>, const SizeCheck&) { return not_read(); }
Picture read_png_file(const std::filesystem::path&, std::uintmax_t, const SizeCheck&) { return not_read(); }

}  // namespace pngio
