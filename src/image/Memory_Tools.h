#pragma once

#include "image/Base_Structure.h"

#include <cstdint>
#include <string>

// Cursor access to a scrambled image. Numbers are unsigned little-endian; every stored byte is
// the plain byte XOR the scramble byte. With Advance false the cursor keeps its value.
//
// Reads past the end never touch memory beyond the image: a byte at or past the end reads as a
// stored 0, exactly like a byte that growth would add (so it yields the scramble byte's value
// once unscrambled). Writes grow the image to exactly what they write; nothing ever shrinks it.

[[nodiscard]] std::uint16_t Read_Word(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, bool Advance,
                                      std::uint8_t Xor_Key);
void Write_Word(TFlexible_Byte_Array& Image, std::uint32_t& Cursor, std::uint16_t Value, bool Advance,
                std::uint8_t Xor_Key);

[[nodiscard]] std::uint32_t Read_Cardinal(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, bool Advance,
                                          std::uint8_t Xor_Key);
void Write_Cardinal(TFlexible_Byte_Array& Image, std::uint32_t& Cursor, std::uint32_t Value, bool Advance,
                    std::uint8_t Xor_Key);

// Reads Count one-byte characters. When they do not lie wholly inside the image (or Count is 0)
// nothing is read: the text is empty and the cursor stays, whatever Advance says.
[[nodiscard]] std::string Read_Chars(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, std::uint32_t Count,
                                     bool Advance, std::uint8_t Xor_Key);
// An empty text changes neither the image nor the cursor.
void Write_Chars(TFlexible_Byte_Array& Image, std::uint32_t& Cursor, const std::string& Text, bool Advance,
                 std::uint8_t Xor_Key);

// Moves Count stored bytes unchanged from Source at Source_Offset to Destination at
// Destination_Cursor, growing the destination first. Source and destination may be one image:
// bytes are copied from the lowest offset up, so a run copied from one byte back repeats that
// byte. Source bytes past the source's end copy as stored 0.
void Copy_Bytes(const TFlexible_Byte_Array& Source, std::uint32_t Source_Offset, TFlexible_Byte_Array& Destination,
                std::uint32_t& Destination_Cursor, std::uint32_t Count, bool Advance);
