// A small decoder for the program's own PNG pictures: 8 bits a channel, RGB or RGBA, not interlaced.
// The system's imaging component reads every other kind, but its libraries take long to load at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TPngPixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Bgra;  // rows top-down, 0xAARRGGBB, alpha not premultiplied
    bool Opaque = true;           // every alpha 255
};

// False for a damaged file and for a kind of PNG that this decoder leaves to the imaging component.
bool DecodePng(const void* data, size_t size, TPngPixels& out);
