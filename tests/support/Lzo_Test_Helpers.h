#pragma once

#include "image/Base_Structure.h"

#include <cstdint>
#include <string>
#include <vector>

// Real maps and liblzo2, the reference LZO1X codec the game's reader follows. Every function
// here takes and returns plain (unscrambled) file bytes and throws std::runtime_error when the
// input is not what it expects, which fails the calling test.

// Every *.Gbx file under KORVANE_MAPS_DIR (searched recursively), sorted by path.
[[nodiscard]] std::vector<std::string> Real_Map_Paths();
// The first of them whose path holds Name_Part.
[[nodiscard]] std::string Real_Map_Path(const std::string& Name_Part);
// A real map's file name with every character but letters and digits as '_': a test's name.
[[nodiscard]] std::string Real_Map_Test_Name(const std::string& Path);

[[nodiscard]] std::vector<std::uint8_t> Read_File_Bytes(const std::string& Path);
void Write_File_Bytes(const std::string& Path, const std::vector<std::uint8_t>& Bytes);

// The plain body of a GBX file as lzo1x_decompress_safe expands it, bounded by the header's
// uncompressed size; throws unless it expands to exactly that many bytes.
[[nodiscard]] std::vector<std::uint8_t> Lzo_Decompress_Body(const std::vector<std::uint8_t>& Plain_File);

// The same file with its body rewritten as one literal run followed by 11 00 00, the only form
// the editor reads; the header up to the compressed-size field is kept as it is.
[[nodiscard]] std::vector<std::uint8_t> Rewrite_As_Literal_Run(const std::vector<std::uint8_t>& Plain_File);

// A whole challenge file (empty node counts) whose body is Body compressed by lzo1x_1_compress,
// or by lzo1x_999_compress when Best is true: a body with real matches when Body repeats itself.
[[nodiscard]] std::vector<std::uint8_t> Lzo_Compress_Body_File(const std::vector<std::uint8_t>& Body,
                                                               bool Best = false,
                                                               const std::vector<std::uint8_t>& User_Data = {});

// The expanded image of a real map as the editor holds it, scrambled with Xor_Key: its body
// rewritten as one literal run (Rewrite_As_Literal_Run), then unpacked. Throws when it does not unpack.
[[nodiscard]] TFlexible_Byte_Array Real_Map_Expanded_Image(const std::string& Path, std::uint8_t Xor_Key);
