#pragma once

#include "image/Base_Structure.h"

#include <cstdint>
#include <string>
#include <vector>

// Real maps and liblzo2, the reference LZO1X codec the game's reader follows. Every function
// here takes and returns plain (unscrambled) file bytes and throws std::runtime_error when the
// input is not what it expects, which fails the calling test.

// The real maps are read from the maps/ folder of the shared folder: $KORVANE_SHARED_DIR when it is
// set and not empty, else the folder the build was configured with. A clone without it has none,
// and the tests that need them skip with Real_Maps_Missing_Note().

// The folder the real maps are looked for in.
[[nodiscard]] std::string Real_Maps_Folder();
// Every *.Gbx file under Real_Maps_Folder() (searched recursively), sorted by path; empty when the
// folder is missing, unreadable or holds none. Looked for once, at the first call, never at start-up.
[[nodiscard]] const std::vector<std::string>& Real_Map_Paths();
// The one line a test without real maps skips with: the folder looked in and how to give one.
[[nodiscard]] std::string Real_Maps_Missing_Note();
// The first of them whose path holds Name_Part; throws when none does.
[[nodiscard]] std::string Real_Map_Path(const std::string& Name_Part);
// The values of a test run once per real map: Real_Map_Paths(), or one empty path when there are
// none, so that the test is still listed and skips (with SKIP_WITHOUT_REAL_MAPS).
[[nodiscard]] std::vector<std::string> Real_Map_Cases();
// A real map's file name with every character but letters and digits as '_': a test's name
// ("Without_Real_Maps" for the empty path of Real_Map_Cases).
[[nodiscard]] std::string Real_Map_Test_Name(const std::string& Path);

// The first statement of a test that needs the real maps: it skips with the note when there are
// none. For GoogleTest and Qt Test respectively.
#define SKIP_WITHOUT_REAL_MAPS()                                                                             \
  if (Real_Map_Paths().empty())                                                                              \
  GTEST_SKIP() << Real_Maps_Missing_Note()
#define QSKIP_WITHOUT_REAL_MAPS()                                                                            \
  if (Real_Map_Paths().empty())                                                                              \
  QSKIP(Real_Maps_Missing_Note().c_str())

[[nodiscard]] std::vector<std::uint8_t> Read_File_Bytes(const std::string& Path);
void Write_File_Bytes(const std::string& Path, const std::vector<std::uint8_t>& Bytes);

// The plain body of a GBX file as lzo1x_decompress_safe expands it, bounded by the header's
// uncompressed size; throws unless it expands to exactly that many bytes.
[[nodiscard]] std::vector<std::uint8_t> Lzo_Decompress_Body(const std::vector<std::uint8_t>& Plain_File);

// The same file with its body rewritten as one literal run followed by 11 00 00, the only form
// the editor reads; the header up to the compressed-size field is kept as it is.
[[nodiscard]] std::vector<std::uint8_t> Rewrite_As_Literal_Run(const std::vector<std::uint8_t>& Plain_File);

// Body compressed by lzo1x_1_compress, as the game stores a map's body, or by lzo1x_999_compress
// when Best is true.
[[nodiscard]] std::vector<std::uint8_t> Lzo_Compress(const std::vector<std::uint8_t>& Body, bool Best = false);

// A whole challenge file (empty node counts) whose body is Body compressed by lzo1x_1_compress,
// or by lzo1x_999_compress when Best is true: a body with real matches when Body repeats itself.
[[nodiscard]] std::vector<std::uint8_t> Lzo_Compress_Body_File(const std::vector<std::uint8_t>& Body,
                                                               bool Best = false,
                                                               const std::vector<std::uint8_t>& User_Data = {});

// The expanded image of a real map as the editor holds it, scrambled with Xor_Key: its body
// rewritten as one literal run (Rewrite_As_Literal_Run), then unpacked. Throws when it does not unpack.
[[nodiscard]] TFlexible_Byte_Array Real_Map_Expanded_Image(const std::string& Path, std::uint8_t Xor_Key);
