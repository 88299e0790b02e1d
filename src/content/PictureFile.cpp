/*
 * Judges a PNG by its first 24 bytes, so a picture of excessive size is refused before anything is
 * decoded.
 */
#include "content/PictureFile.h"

#include <cstdint>
#include <string_view>

#include "content/ContentFile.h"

namespace ll {

std::string pngHeaderFault(const std::filesystem::path& file) {
    // The signature, then the IHDR chunk: length, type, width, height (big-endian).
    constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    std::string why;
    // 24 bytes are the signature (8), the chunk's length and type (4 each), the width and the
    // height (4 each).
    const auto head = readFileStart(file, 24, why);
    if (!head) return why;
    // The size test must come first: substr(12) throws on a shorter text.
    if (head->size() < 24 || std::string_view(*head).substr(0, 8) != kSignature ||
        std::string_view(*head).substr(12, 4) != "IHDR")
        return "is not a PNG file";
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        // Without the cast, a byte of 0x80 or more could be sign-extended and spoil the higher
        // bits. Bytes 00 00 04 00 give 1024.
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>((*head)[at + i]);
        return v;
    };
    const std::uint32_t width = u32(16), height = u32(20);
    if (width == 0 || height == 0) return "is a picture of no pixels";
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return "is " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " +
               std::to_string(kMaxPictureSide) + " on a side";
    return {};
}

}  // namespace ll
