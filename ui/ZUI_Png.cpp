/*
 * Turns a PNG held in memory into 32-bit pixels and refuses whatever it does not handle. DecodePng
 * walks the chunks, checks each checksum, takes the size and channel count from the header and
 * gathers the compressed pieces into one buffer. That buffer is inflated in a single call,
 * Unfilter restores the rows in place, and the rows are then repacked without their filter bytes.
 * The output is filled after the last check, so a refused picture leaves it in its default state.
 */
#include "ui/ZUI_Png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// The largest picture read here: far above the program's own, and small enough for one inflate call.
constexpr size_t KMaxRawBytes = size_t(256) << 20;

// The casts come before the shifts because a byte of 128 or more shifted by 24 would not fit a
// signed int.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool IsType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Picks the neighbour nearest to a + b - c, ties going to a and then to b: 10, 20 and 15 give p =
// 15, distances 5, 5 and 0, and so the result 15.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Undoes the filter of each row in place; a row is its filter byte and then rowBytes bytes.
bool Unfilter(uint8_t* data, size_t rowBytes, uint32_t height, size_t pixelBytes) {
    const uint8_t* prev = nullptr;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = data + size_t(y) * (rowBytes + 1);
        const uint8_t filter = row[0];
        uint8_t* cur = row + 1;
        if (filter > 4) return false;
        for (size_t i = 0; i < rowBytes; ++i) {
            // The neighbours to the left and above are already restored here, which the filters
            // need; outside the picture they count as 0.
            const int a = i >= pixelBytes ? cur[i - pixelBytes] : 0;
            const int b = prev ? prev[i] : 0;
            const int c = prev && i >= pixelBytes ? prev[i - pixelBytes] : 0;
            switch (filter) {
                case 1: cur[i] = uint8_t(cur[i] + a); break;
                case 2: cur[i] = uint8_t(cur[i] + b); break;
                // The sum is an int, so 200 and 100 average to 150 instead of wrapping at 256
                // first.
                case 3: cur[i] = uint8_t(cur[i] + ((a + b) >> 1)); break;
                case 4: cur[i] = uint8_t(cur[i] + Paeth(a, b, c)); break;
                default: break;
            }
        }
        prev = cur;
    }
    return true;
}

}  // namespace

bool DecodePng(const void* data, size_t size, TPngPixels& out) {
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    out = TPngPixels{};
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < 8 || std::memcmp(p, signature, 8) != 0) return false;

    uint32_t width = 0, height = 0;
    size_t channels = 0;
    std::vector<uint8_t> packed;
    bool header = false;
    for (size_t at = 8;;) {
        // A chunk's length, type and checksum take 12 bytes; at never passes size, so the
        // subtraction cannot wrap.
        if (size - at < 12) return false;
        const uint32_t length = BigEndian32(p + at);
        if (length > size - at - 12) return false;
        const uint8_t* type = p + at + 4;
        const uint8_t* body = type + 4;
        if (crc32(crc32(0, nullptr, 0), type, length + 4) != BigEndian32(body + length)) return false;
        at += size_t(length) + 12;
        if (!header) {
            if (!IsType(type, "IHDR") || length != 13) return false;
            width = BigEndian32(body);
            height = BigEndian32(body + 4);
            const uint8_t depth = body[8], colour = body[9];
            // No compression, filter or interlace method other than the standard's first.
            if (width == 0 || height == 0 || width >= 32768 || height >= 32768 || depth != 8 || body[10] != 0 ||
                body[11] != 0 || body[12] != 0)
                return false;
            if (colour == 2)
                channels = 3;
            else if (colour == 6)
                channels = 4;
            else
                return false;
            header = true;
        } else if (IsType(type, "IDAT")) {
            packed.insert(packed.end(), body, body + length);
        } else if (IsType(type, "IEND")) {
            break;
        } else if (IsType(type, "tRNS") || (!(type[0] & 0x20) && !IsType(type, "PLTE"))) {
            // A transparent colour, or a chunk that changes the picture and is unknown here.
            return false;
        }
    }

    const size_t rowBytes = size_t(width) * channels;
    // The limits on width and height keep this below 2^32 even for RGBA: (32767 * 4 + 1) * 32767 =
    // 4294737923, so a 32-bit size_t does not wrap.
    const size_t rawBytes = (rowBytes + 1) * height;
    if (rawBytes > KMaxRawBytes || packed.size() > KMaxRawBytes) return false;
    std::vector<uint8_t> raw(rawBytes);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(raw.size());
    const int result = inflate(&z, Z_FINISH);
    // Too little data leaves room in the output, and too much never reaches the end of the stream,
    // so both are refused.
    const bool whole = result == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    if (!whole || !Unfilter(raw.data(), rowBytes, height, channels)) return false;

    out.Width = static_cast<int>(width);
    out.Height = static_cast<int>(height);
    out.Bgra.resize(size_t(width) * height);
    uint32_t* dst = out.Bgra.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* s = raw.data() + size_t(y) * (rowBytes + 1) + 1;
        for (uint32_t x = 0; x < width; ++x, s += channels) {
            const uint32_t alpha = channels == 4 ? s[3] : 255;
            if (alpha != 255) out.Opaque = false;
            *dst++ = (alpha << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
        }
    }
    return true;
}
