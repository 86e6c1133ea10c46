#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// The thumbnail a challenge's header holds: a JPEG picture stored upside down.

// The JPEG quality the upright picture is written again with: high, since the game's own is small.
inline constexpr int TMF_Thumbnail_Jpeg_Quality = 95;

// The thumbnail upright: the JPEG decoded and flipped vertically. A null image when the bytes do not
// decode.
[[nodiscard]] QImage TMF_Upright_Thumbnail(const std::vector<std::uint8_t>& Jpeg);

// The upright thumbnail encoded again as a JPEG of TMF_Thumbnail_Jpeg_Quality; empty when the stored
// bytes do not decode.
[[nodiscard]] std::vector<std::uint8_t> TMF_Upright_Thumbnail_Jpeg(const std::vector<std::uint8_t>& Jpeg);
