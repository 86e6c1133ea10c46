#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// A picture encoded as a file holds it, in Format ("PNG", "JPG"), at Quality (-1: the format's
// default); empty when it cannot be encoded.
[[nodiscard]] std::vector<std::uint8_t> Encoded_Image_Bytes(const QImage& Picture, const char* Format,
                                                            int Quality = -1);
