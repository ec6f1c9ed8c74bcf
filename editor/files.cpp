// S and L: the editor's whole state as NAME.map, NAME.std, NAME.inf and NAME.dat.
#include <string>

#include "file_commit/file_commit.h"
#include "file_commit/input_file.h"

#include "files.h"
#include "pixane.h"

namespace {

// The spaces that blank the prompt line after each command, as many as it always printed.
constexpr int save_blank = 39;
constexpr int load_blank = 41;

constexpr char standard_file[] = "Cannot open Standard file.\n";
constexpr char output_file[] = "Cannot open output file.\n";
constexpr char input_file[] = "Cannot open input file.\n";

// The load's three streams.
std::FILE* mapin = nullptr;
std::FILE* in = nullptr;      // NAME.inf
std::FILE* indata = nullptr;  // NAME.dat

// A load reads no more of a file than its format holds, whatever the file's size.
file_bytes read_up_to(std::FILE* stream, std::size_t limit) {
    file_bytes bytes(limit);
    bytes.resize(std::fread(bytes.data(), 1, limit, stream));
    return bytes;
}

void close_load_streams() {
    for (std::FILE** stream : {&mapin, &in, &indata}) {
        if (*stream != nullptr) std::fclose(*stream);
        *stream = nullptr;
    }
}

}  // namespace

const char* save_set(const std::string& base) {
    // DOS's save emptied each file as it opened it, so a full disk or a stop halfway cost the
    // user the earlier files of that name. Here each file goes to a temporary until the whole
    // set is written and on the disk, and the set takes its names under a commit record.
    file_commit::FileSet files(file_commit::record_for(base));
    const std::size_t map = files.add(base + ".map");
    const std::size_t stdfile = files.add(base + ".std");  // NAME.std ("std" is the C++ library's name)
    const std::size_t out = files.add(base + ".inf");
    const std::size_t outdata = files.add(base + ".dat");
    const char* const messages[] = {standard_file, standard_file, output_file, output_file};
    const auto failure = [&] { return messages[files.failed()]; };

    for (const std::size_t file : {map, stdfile, out, outdata})
        if (!files.open(file)) return failure();

    // The bank as last stored: strokes on the working copy since then are not in it.
    const struct {
        std::size_t file;
        file_bytes bytes;
    } writes[] = {
        {map, map_text()},
        {outdata, dat_image()},
        {out, inf_image()},
        {stdfile, std_image()},
    };
    for (const auto& write : writes)
        if (!files.write(write.file, write.bytes)) return failure();
    for (const std::size_t file : {map, out, outdata, stdfile})
        if (!files.finish(file)) return failure();
    if (!files.commit()) return failure();
    notekept();
    return nullptr;
}

int filewrite2() {
    char name[name_chars + 1];
    if (!ask_filename(name, save_blank)) return 1;
    if (const char* message = save_set(name)) {
        // Every file of that name stays as it was.
        dos::eprintf("%s", message);
        return 1;
    }
    blank_prompt(save_blank);
    return 1;
}

int fileread2() {
    char name[name_chars + 1];
    if (!ask_filename(name, load_blank)) return 1;
    const std::string base = name;

    // A save of this name at work is waited for, and one that was stopped part-way is completed
    // (or undone), so that the three files opened here, under the hold, belong to one save;
    // when that cannot be done, nothing is read.
    const file_commit::SetHold hold(file_commit::record_for(base));
    if (!hold.whole()) {
        dos::eprintf("%s", standard_file);
        return 1;
    }

    struct {
        std::FILE*& stream;
        std::string name;
        const char* message;
    } const opens[] = {
        {mapin, base + ".map", standard_file},
        {in, base + ".inf", input_file},
        {indata, base + ".dat", output_file},
    };
    for (const auto& open : opens) {
        // Only a regular file: a directory, a FIFO or a device is as a file that is not there.
        open.stream = file_commit::fopen_regular(open.name);
        if (open.stream == nullptr) {
            dos::eprintf("%s", open.message);
            close_load_streams();
            return 1;
        }
    }

    // Only now, with all three files open, does the bank give way to them: a mistyped name
    // or a missing file costs nothing. From here the working copy is no record's until the
    // command loads object 0 into it.
    wcshown = 0;
    ClearData();
    read_map_stream(mapin);
    read_dat_image(read_up_to(indata, sizeof animobjects));
    read_inf_image(read_up_to(in, bank_bytes));
    close_load_streams();
    notekept();

    blank_prompt(load_blank);
    return 1;
}
