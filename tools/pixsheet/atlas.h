#pragma once
// The sheet's atlas for game engines, in the layout of Aseprite's JSON export (which Phaser,
// Godot's and LÖVE's importers and many others read): "frames", one entry a listed object, in
// object order, with its rectangle on the sheet and its duration; and "meta" with the sheet's
// file, its size and scale, and the animation runs as "frameTags".

#include <string>
#include <vector>

#include "command_line.h"

namespace pixsheet {

struct AtlasSpec {
    std::string name;            // of the frames: NAME-00 .. NAME-99
    std::string image;           // the sheet's file, as the atlas refers to it
    int scale = 1;
    std::vector<int> objects;    // the objects listed, in rising order
    std::vector<Tag> tags;
    int duration_ms = default_delay_ms;
    bool hash = false;           // "frames" an object keyed by name rather than a list
};

// Throws InputError when a tag names an object the atlas does not list.
std::string atlas_json(const AtlasSpec& request);

// NAME-NN
std::string frame_name(const std::string& name, int object);

}  // namespace pixsheet
