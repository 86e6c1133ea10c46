#pragma once

#include "image/Base_Structure.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Test inputs written as plain bytes and turned into scrambled images, and back.

// An image whose stored bytes are the plain bytes XOR Xor_Key.
[[nodiscard]] TFlexible_Byte_Array Stored_Image(std::initializer_list<std::uint8_t> Plain, std::uint8_t Xor_Key);
[[nodiscard]] TFlexible_Byte_Array Stored_Image(const std::vector<std::uint8_t>& Plain, std::uint8_t Xor_Key);

// The plain bytes of a scrambled image.
[[nodiscard]] std::vector<std::uint8_t> Plain_Bytes(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key);

// The plain 32-bit value at Offset of a scrambled image, whose 4 bytes lie inside it.
[[nodiscard]] std::uint32_t Plain_Cardinal_At(const TFlexible_Byte_Array& Image, std::uint32_t Offset,
                                              std::uint8_t Xor_Key);

// The four little-endian bytes of a 32-bit value.
[[nodiscard]] std::vector<std::uint8_t> Cardinal_Bytes(std::uint32_t Value);

// The bytes of a text, one per character.
[[nodiscard]] std::vector<std::uint8_t> Text_Bytes(const std::string& Text);

// Concatenates byte runs: Join({Header, Body, {0x11, 0x00, 0x00}}).
[[nodiscard]] std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> Parts);

// Plain bytes 0, 1, 2 ... Count - 1 (mod 256), shifted by Seed: a body whose every byte tells its place.
[[nodiscard]] std::vector<std::uint8_t> Counting_Bytes(std::uint32_t Count, std::uint8_t Seed = 0);

inline constexpr std::uint32_t Challenge_Class_Id = 0x03043000;

// The 33 + V plain bytes in front of a packed body: "GBX", version 6, "BUCR", the class, V and
// the user data, two node counts of 0, then the uncompressed and the compressed body sizes.
[[nodiscard]] std::vector<std::uint8_t> Gbx_Header_Bytes(std::uint32_t Uncompressed_Size,
                                                         std::uint32_t Compressed_Size,
                                                         const std::vector<std::uint8_t>& User_Data = {},
                                                         std::uint32_t Class_Id = Challenge_Class_Id);

// A whole plain file holding Body as one literal run and the end-of-stream bytes 11 00 00,
// encoded as the editor writes it (Body of 4 bytes or more, or empty).
[[nodiscard]] std::vector<std::uint8_t> Literal_Run_File_Bytes(const std::vector<std::uint8_t>& Body,
                                                               const std::vector<std::uint8_t>& User_Data = {});

// The literal-run instruction bytes for Count literals (Count of 4 or more).
[[nodiscard]] std::vector<std::uint8_t> Literal_Run_Instruction(std::uint32_t Count);
