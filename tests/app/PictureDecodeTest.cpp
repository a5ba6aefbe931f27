// PNG pictures: the program's own decoder against the system's imaging component.
#include "ui/ZUI_ImgList.h"
#include "ui/ZUI_Png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes the most significant byte first, the byte order PNG uses for its numbers: 7 becomes 00 00
// 00 07.
void PutBigEndian(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A chunk is length, type, body and check sum. The length counts the body alone, while the check
// sum covers type and body, so the two are joined before crc32 runs. An empty body gives 12 bytes,
// a size the cuts in DamagedFilesAreRefused rely on.
void PutChunk(std::string& png, const char* type, const std::string& body) {
    PutBigEndian(png, static_cast<uint32_t>(body.size()));
    const std::string typed = std::string(type, 4) + body;
    png += typed;
    PutBigEndian(png, crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
}

// The defaults describe an 8-bit RGBA picture. Its five rows are just enough for MakePng to use
// the filters 0 to 4 once each. MakePng does not check that the fields agree, so a test that
// changes Colour or Depth has to set Channels to match.
struct TPngShape {
    uint32_t Width = 7, Height = 5;
    uint8_t Depth = 8, Colour = 6, Interlace = 0;
    // Used as bytes per pixel, so 16-bit RGBA needs 8 here, not 4.
    int Channels = 4;
    std::string ExtraChunkType;  // written before the picture data
    std::string ExtraChunkBody;
};

// A PNG of a pattern of pixels, row y filtered with filter y % 5 (the decoder must undo each kind).
std::string MakePng(const TPngShape& shape) {
    const size_t rowBytes = shape.Width * shape.Channels;
    std::vector<std::vector<uint8_t>> rows(shape.Height, std::vector<uint8_t>(rowBytes));
    for (uint32_t y = 0; y < shape.Height; ++y)
        for (size_t i = 0; i < rowBytes; ++i) rows[y][i] = static_cast<uint8_t>((y * 53 + i * 29 + (i * i) % 7) * 7);
    std::string filtered;
    for (uint32_t y = 0; y < shape.Height; ++y) {
        // The filter number goes in front of its row, so a 7 pixel RGBA row takes 29 bytes in the
        // stream.
        const uint8_t filter = static_cast<uint8_t>(y % 5);
        filtered.push_back(static_cast<char>(filter));
        for (size_t i = 0; i < rowBytes; ++i) {
            // The neighbours come from the unfiltered rows, because the decoder predicts from
            // bytes it has already restored. Left means the same channel one pixel back, and a
            // neighbour outside the picture counts as 0.
            const int a = i >= size_t(shape.Channels) ? rows[y][i - shape.Channels] : 0;
            const int b = y > 0 ? rows[y - 1][i] : 0;
            const int c = y > 0 && i >= size_t(shape.Channels) ? rows[y - 1][i - shape.Channels] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // The order of the comparisons settles ties: left first, then above, then above left.
            // With a = 10, b = 20, c = 15, p is 15 and the distances are 5, 5 and 0, so c is
            // taken.
            const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            // The sum for the average is formed in int, so 200 and 100 give 150 and do not wrap at
            // 256 first.
            const int predictor[5] = {0, a, b, (a + b) / 2, paeth};
            // The difference is kept modulo 256: 3 - 5 is stored as 0xFE, and adding 5 again in a
            // byte returns 3.
            filtered.push_back(static_cast<char>(rows[y][i] - predictor[filter]));
        }
    }
    // compressBound gives the worst case. compress then writes the real length into packedSize,
    // and the buffer is cut to that below.
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(filtered.data()),
             static_cast<uLong>(filtered.size()));
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, shape.Width);
    PutBigEndian(header, shape.Height);
    // Together with the two sizes this makes the 13 bytes of the header's body. The two zeros are
    // the compression and filter methods, for which PNG defines no other value.
    header += {static_cast<char>(shape.Depth), static_cast<char>(shape.Colour), 0, 0, static_cast<char>(shape.Interlace)};
    PutChunk(png, "IHDR", header);
    if (!shape.ExtraChunkType.empty()) PutChunk(png, shape.ExtraChunkType.c_str(), shape.ExtraChunkBody);
    // Two picture chunks: the decoder must join them.
    const size_t half = packed.size() / 2;
    PutChunk(png, "IDAT", packed.substr(0, half));
    PutChunk(png, "IDAT", packed.substr(half));
    PutChunk(png, "IEND", "");
    return png;
}

// Both decodings of one picture, pixel for pixel; premultiplying may round one step apart.
void ExpectSamePixels(const std::string& png, bool premultiplied) {
    TPicture own, system;
    ASSERT_TRUE(own.LoadFromMemory(png.data(), png.size(), premultiplied));
    ASSERT_TRUE(system.LoadWithImagingComponent(png.data(), png.size(), premultiplied));
    ASSERT_EQ(own.Width(), system.Width());
    ASSERT_EQ(own.Height(), system.Height());
    const size_t count = size_t(own.Width()) * own.Height();
    // Counts channels, not pixels, so a pixel wrong in all four adds 4. One check after the loop
    // keeps a bad picture from printing a message per pixel.
    size_t differing = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t a = own.Pixels()[i], b = system.Pixels()[i];
        for (int shift = 0; shift < 32; shift += 8) {
            // Both bytes become int before the subtraction, as an unsigned difference would wrap.
            // 127 against 128 gives 1, which passes for premultiplied pixels and fails for
            // straight ones.
            const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
            if (d > (premultiplied ? 1 : 0)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
}

// Returns a copy of the resource's bytes, or an empty string when a step fails. Callers check for
// empty, so a missing picture is reported as such and not as a decoding error.
std::string Resource(const wchar_t* name) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(self, name, MAKEINTRESOURCEW(10));
    HGLOBAL mem = res ? LoadResource(self, res) : nullptr;
    const char* data = mem ? static_cast<const char*>(LockResource(mem)) : nullptr;
    return data ? std::string(data, SizeofResource(self, res)) : std::string();
}

}  // namespace

TEST(PictureDecode, TheProgramsPicturesComeOutAsTheImagingComponentReadsThem) {
    for (const wchar_t* name : {L"SPLASH", L"STRIP16", L"STRIP16H", L"STRIP16D", L"STRIP24", L"STRIP24H", L"STRIP24D",
                                L"STRIP32", L"STRIP32H", L"STRIP32D"}) {
        const std::string png = Resource(name);
        ASSERT_FALSE(png.empty());
        TPngPixels pixels;
        // Checked apart from the comparison below: LoadFromMemory also succeeds on pictures
        // DecodePng refuses, so equal pixels alone would not show that the own decoder had read
        // this one.
        EXPECT_TRUE(DecodePng(png.data(), png.size(), pixels)) << "read by the own decoder";
        for (bool premultiplied : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (premultiplied ? " premultiplied" : " straight"));
            ExpectSamePixels(png, premultiplied);
        }
    }
}

TEST(PictureDecode, EveryRowFilterOfRgbAndRgbaIsUndone) {
    for (int channels : {3, 4}) {
        TPngShape shape;
        shape.Channels = channels;
        shape.Colour = channels == 4 ? 6 : 2;
        // An ancillary chunk changes nothing.
        shape.ExtraChunkType = "tEXt";
        // The length is given because the text holds a zero byte, where a plain literal would end:
        // 7 + 1 + 9 = 17.
        shape.ExtraChunkBody = std::string("Comment\0made here", 17);
        const std::string png = MakePng(shape);
        TPngPixels pixels;
        ASSERT_TRUE(DecodePng(png.data(), png.size(), pixels)) << channels;
        SCOPED_TRACE(channels);
        ExpectSamePixels(png, false);
        ExpectSamePixels(png, true);
    }
}

TEST(PictureDecode, KindsTheDecoderDoesNotReadGoToTheImagingComponent) {
    struct TCase {
        const char* What;
        TPngShape Shape;
    };
    // One pixel: its interlaced data is the same as plain data.
    TPngShape interlaced;
    interlaced.Width = interlaced.Height = 1;
    interlaced.Interlace = 1;
    TPngShape sixteenBits;
    sixteenBits.Depth = 16;
    // Four channels of two bytes each.
    sixteenBits.Channels = 8;
    TPngShape grey;
    grey.Colour = 0;
    grey.Channels = 1;
    TPngShape transparentColour;
    transparentColour.Colour = 2;
    transparentColour.Channels = 3;
    transparentColour.ExtraChunkType = "tRNS";
    // Three samples of two bytes, the form this chunk has for an RGB picture.
    transparentColour.ExtraChunkBody = std::string(6, '\0');
    const TCase cases[] = {{"interlaced", interlaced},
                           {"16 bits a channel", sixteenBits},
                           {"grey", grey},
                           {"a transparent colour", transparentColour}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string png = MakePng(c.Shape);
        TPngPixels pixels;
        // Both halves matter: the own decoder has to say no, and loading the same bytes through
        // TPicture still has to work.
        EXPECT_FALSE(DecodePng(png.data(), png.size(), pixels));
        TPicture picture;
        EXPECT_TRUE(picture.LoadFromMemory(png.data(), png.size(), false));
        EXPECT_EQ(picture.Width(), static_cast<int>(c.Shape.Width));
    }
}

// The damage is placed by offset. The signature fills bytes 0 to 7, the header's length and type 8
// to 15, its body 16 to 28 and its check sum 29 to 32, so the first picture chunk starts at 33.
// From the end, the last chunk takes 12 bytes and the check sum before it 4, so size - 20 lies in
// picture data. A change to MakePng's chunks moves these places.
TEST(PictureDecode, DamagedFilesAreRefused) {
    const std::string good = MakePng(TPngShape{});
    struct TCase {
        const char* What;
        std::string Png;
    };
    std::string badCrc = good;
    badCrc[30] ^= 0x01;  // inside the header's check sum
    std::string badData = good;
    badData[good.size() - 20] ^= 0x40;  // inside the picture data: its chunk's check sum fails
    std::string hugeLength = good;
    hugeLength[33] = '\x7F';  // the first picture chunk claims 2 GB
    std::string noSignature = good;
    noSignature[1] = 'Q';
    const TCase cases[] = {{"empty", ""},
                           {"signature only", good.substr(0, 8)},
                           {"no signature", noSignature},
                           {"cut inside the header", good.substr(0, 20)},
                           {"cut inside the data", good.substr(0, good.size() - 30)},
                           {"no end chunk", good.substr(0, good.size() - 12)},
                           {"header check sum", badCrc},
                           {"data check sum", badData},
                           {"chunk longer than the file", hugeLength}};
    for (const TCase& c : cases) {
        TPngPixels pixels;
        EXPECT_FALSE(DecodePng(c.Png.data(), c.Png.size(), pixels)) << c.What;
        // A refusal must also leave no pixels behind, even when the damage comes late in the file.
        EXPECT_TRUE(pixels.Bgra.empty()) << c.What;
    }
}

// Pictures without any transparent pixel are copied when drawn, those with some are blended.
TEST(PictureDecode, OnlyPicturesWithTransparentPixelsAreBlended) {
    // Both are loaded with premultiplying asked for, so a difference in Premultiplied() comes from
    // the pictures themselves.
    TPicture splash, strip;
    ASSERT_TRUE(splash.LoadFromResource(GetModuleHandleW(nullptr), L"SPLASH", true));
    ASSERT_TRUE(strip.LoadFromResource(GetModuleHandleW(nullptr), L"STRIP16", true));
    EXPECT_FALSE(splash.Premultiplied()) << "opaque";
    EXPECT_TRUE(strip.Premultiplied()) << "icons with transparent pixels";
    TPicture plain;
    ASSERT_TRUE(plain.LoadFromResource(GetModuleHandleW(nullptr), L"STRIP16", false));
    EXPECT_FALSE(plain.Premultiplied()) << "not asked for";
}

// Pictures decoded ahead on a thread come out as loading them directly does; one that is not
// there stays missing.
TEST(PictureDecode, PicturesDecodedAheadAreTheDirectlyLoadedOnes) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    TPicture direct;
    // Loaded before the prefetch starts, so that the reference cannot come from it.
    ASSERT_TRUE(direct.LoadFromResource(module, L"STRIP16", true));
    PrefetchResourcePictures(module, {L"STRIP16", L"NO_SUCH_PICTURE"});
    TPicture ahead, missing, again;
    ASSERT_TRUE(ahead.LoadFromResource(module, L"STRIP16", true));
    EXPECT_FALSE(missing.LoadFromResource(module, L"NO_SUCH_PICTURE", true));
    // A second load of the same name must still succeed after the first has used up the prefetched
    // picture.
    ASSERT_TRUE(again.LoadFromResource(module, L"STRIP16", true)) << "taken already: decoded again";
    EndResourcePicturePrefetch();
    for (const TPicture* p : {&ahead, &again}) {
        // The sizes are asserted first because std::equal below takes the length from p alone and
        // would read past direct's pixels if that were smaller.
        ASSERT_EQ(p->Width(), direct.Width());
        ASSERT_EQ(p->Height(), direct.Height());
        EXPECT_EQ(p->Premultiplied(), direct.Premultiplied());
        EXPECT_TRUE(std::equal(p->Pixels(), p->Pixels() + size_t(p->Width()) * p->Height(), direct.Pixels()));
    }
}
