/*
 * Builds the atlas as one JSON document: the frames first, then the tags, whose ends are looked up
 * in the same object list, and last the meta block that takes in the tags. Rectangles follow from
 * the object number alone, so a shorter list moves nothing on the sheet.
 */
#include "atlas.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "bank_files.h"
#include "errors.h"

namespace pixsheet {

namespace {

using Json = nlohmann::ordered_json;

Json rectangle(int x, int y, int side) { return {{"x", x}, {"y", y}, {"w", side}, {"h", side}}; }

}  // namespace

std::string frame_name(const std::string& name, int object) {
    // Room for two digits and the terminator, enough for objects 0 to 99; object 7 gives NAME-07.
    char number[4];
    std::snprintf(number, sizeof number, "%02d", object);
    return name + "-" + number;
}

std::string atlas_json(const AtlasSpec& request) {
    const int side = object_side * request.scale;
    // An ordered_json object keeps its keys as they were inserted, so both forms list the objects
    // in the request's order.
    Json frames = request.hash ? Json::object() : Json::array();
    for (const int k : request.objects) {
        Json frame;
        if (!request.hash) frame["filename"] = frame_name(request.name, k);
        // Object 37 at scale 2 has a side of 32 and lies at x = 7 * 32 = 224, y = 3 * 32 = 96.
        frame["frame"] = rectangle(k % row_objects * side, k / row_objects * side, side);
        frame["rotated"] = false;
        frame["trimmed"] = false;
        frame["spriteSourceSize"] = rectangle(0, 0, side);
        frame["sourceSize"] = {{"w", side}, {"h", side}};
        frame["duration"] = request.duration_ms;
        if (request.hash) frames[frame_name(request.name, k)] = std::move(frame);
        else frames.push_back(std::move(frame));
    }
    // A run's from and to count the frames as listed.
    const auto frame_of = [&](const Tag& tag, int object) {
        const auto at = std::find(request.objects.begin(), request.objects.end(), object);
        if (at == request.objects.end())
            throw InputError("--tag " + tag.name + "=" + std::to_string(tag.objects.first) + "-" +
                             std::to_string(tag.objects.last) + ": object " + std::to_string(object) +
                             " is not in the atlas (its flag is 0 and --used leaves it out)");
        // With objects 3, 5 and 6 listed, object 5 is frame 1.
        return static_cast<int>(at - request.objects.begin());
    };
    Json tags = Json::array();
    for (const Tag& tag : request.tags) {
        // Looks up every object of the run for the exception alone: if 35 and 37 were listed
        // without 36, the two ends would be found and the gap would go unnoticed.
        for (int k = tag.objects.first; k <= tag.objects.last; ++k) frame_of(tag, k);
        tags.push_back({{"name", tag.name},
                        {"from", frame_of(tag, tag.objects.first)},
                        {"to", frame_of(tag, tag.objects.last)},
                        {"direction", "forward"}});
    }
    const int sheet_side = row_objects * side;
    const Json atlas = {
        {"frames", std::move(frames)},
        {"meta",
         {{"app", "pixsheet (pixane)"},
          {"version", PIXSHEET_VERSION},
          {"image", request.image},
          {"format", "I8"},
          {"size", {{"w", sheet_side}, {"h", sheet_side}}},
          {"scale", std::to_string(request.scale)},
          {"frameTags", std::move(tags)}}},
    };
    // A name that is not UTF-8 (a bank file's name can be any bytes) is only a label.
    return atlas.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace pixsheet
