#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// A picture encoded as a file holds it, in Format ("PNG", "JPG"), at Quality (-1: the format's
// default); empty when it cannot be encoded.
[[nodiscard]] std::vector<std::uint8_t> Encoded_Image_Bytes(const QImage& Picture, const char* Format,
                                                            int Quality = -1);

// A picture of flat colours (a map drawn from above) as a PNG file's bytes, made for speed: 8-bit
// RGB rows, each stored as its difference from the row above (PNG's "up" filter, which turns a row
// like the one before into zeros), deflated at zlib's fastest level. The libraries' default tries
// every filter on every row at a middle level, which for a picture of 16 million pixels takes most
// of a second for a file barely smaller. Empty when the picture is null or cannot be encoded.
[[nodiscard]] std::vector<std::uint8_t> Fast_Png_Bytes(const QImage& Picture);
