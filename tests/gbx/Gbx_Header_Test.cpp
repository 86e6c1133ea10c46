/*
 * Checks what is read from the header of a map image: the number given for its class, and the
 * offset and sizes of its compressed data. Plain headers are put together byte by byte, scrambled
 * by Stored_Image and passed to the reader with the same key, under several keys, so that the
 * answer cannot depend on one. Headers that are cut short or altered must give 39 as the type and
 * zeros for all three fields.
 */
#include "gbx/Gbx_Memory_Tools.h"

#include "Byte_Literals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Nine bytes: the four of a class id appended to them stand at offsets 9 to 12 and complete the
// shortest header that is recognised, 13 bytes.
const Bytes Magic = {0x47, 0x42, 0x58, 0x06, 0x00, 0x42, 0x55, 0x43, 0x52};

struct TFile_Type_Case
{
  std::string Name;
  Bytes Plain;
  std::uint8_t Expected;
};

void PrintTo(const TFile_Type_Case& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class File_Type : public ::testing::TestWithParam<TFile_Type_Case>
{
};

TEST_P(File_Type, Recognises_Only_Version_6_Bucr_Files_Of_A_Known_Class)
{
  for (const std::uint8_t Key : {0x00, 0x3C, 0xFE})
    EXPECT_EQ(Gbx_Get_File_Type(Stored_Image(GetParam().Plain, Key), Key), GetParam().Expected) << int{Key};
}

// Apart from the two that are too short, the refused headers differ from the accepted Challenge
// header in a single byte.
INSTANTIATE_TEST_SUITE_P(
    Headers, File_Type,
    ::testing::Values(
        TFile_Type_Case{"Challenge_Of_13_Bytes", Join({Magic, Cardinal_Bytes(0x03043000)}), 2},
        TFile_Type_Case{"Class_240B5000", Join({Magic, Cardinal_Bytes(0x240B5000)}), 13},
        TFile_Type_Case{"Class_03093000", Join({Magic, Cardinal_Bytes(0x03093000)}), 15},
        TFile_Type_Case{"Unknown_Class", Join({Magic, Cardinal_Bytes(0x03043001)}), 39},
        TFile_Type_Case{"Twelve_Bytes", Join({Magic, {0x00, 0x30, 0x04}}), 39},
        TFile_Type_Case{"Empty", {}, 39},
        TFile_Type_Case{"Version_5", Join({{0x47, 0x42, 0x58, 0x05, 0x00, 0x42, 0x55, 0x43, 0x52},
                                           Cardinal_Bytes(0x03043000)}),
                        39},
        TFile_Type_Case{"Body_Not_Compressed", Join({{0x47, 0x42, 0x58, 0x06, 0x00, 0x42, 0x55, 0x55, 0x52},
                                                     Cardinal_Bytes(0x03043000)}),
                        39},
        TFile_Type_Case{"Lower_Case_Magic", Join({{0x67, 0x42, 0x58, 0x06, 0x00, 0x42, 0x55, 0x43, 0x52},
                                                  Cardinal_Bytes(0x03043000)}),
                        39}),
    [](const auto& Info) { return Info.param.Name; });

void Expect_Info(const TGbx_Compression_Info& Info, std::uint32_t Data_Offset, std::uint32_t Compressed_Size,
                 std::uint32_t Uncompressed_Size)
{
  EXPECT_EQ(Info.Data_Offset, Data_Offset);
  EXPECT_EQ(Info.Compressed_Size, Compressed_Size);
  EXPECT_EQ(Info.Uncompressed_Size, Uncompressed_Size);
}

TEST(Compression_Info, Reads_The_Sizes_After_The_User_Data)
{
  for (const std::uint8_t Key : {0x00, 0x81})
  {
    const Bytes Without_User_Data = Join({Gbx_Header_Bytes(10, 14), {0x07}});
    // The header takes the uncompressed size first, while Expect_Info takes the compressed one
    // first.
    Expect_Info(Gbx_Get_Compression_Info(Stored_Image(Without_User_Data, Key), Key), 33, 14, 10);

    const Bytes With_User_Data = Join({Gbx_Header_Bytes(0x01020304, 0x0A0B0C0D, Bytes(1000, 0xEE)), {0x07}});
    Expect_Info(Gbx_Get_Compression_Info(Stored_Image(With_User_Data, Key), Key), 1033, 0x0A0B0C0D, 0x01020304);
  }
}

TEST(Compression_Info, Skips_The_Node_Counts_Unread)
{
  Bytes Plain = Gbx_Header_Bytes(5, 8);
  // With no user data the two counts fill offsets 17 to 24, right before the sizes at 25 and 29.
  for (std::size_t Offset = 17; Offset < 25; ++Offset)
    Plain[Offset] = 0xFF;
  Expect_Info(Gbx_Get_Compression_Info(Stored_Image(Plain, 0x10), 0x10), 33, 8, 5);
}

// A header that ends exactly at the data offset is whole; one byte less, or a user-data size
// that runs past the end or wraps 32 bits, is no header of this layout.
TEST(Compression_Info, A_Header_Cut_Short_Gives_Zeros)
{
  const Bytes Whole = Gbx_Header_Bytes(0, 3, Bytes(20, 1));
  Expect_Info(Gbx_Get_Compression_Info(Stored_Image(Whole, 0x42), 0x42), 53, 3, 0);

  const Bytes Cut(Whole.begin(), Whole.end() - 1);
  Expect_Info(Gbx_Get_Compression_Info(Stored_Image(Cut, 0x42), 0x42), 0, 0, 0);

  // One more than the 20 bytes present asks for 54 bytes of 53. The other two wrap when 33 is
  // added in 32 bits, 0xFFFFFFE0 to 1 and 0xFFFFFFFF to 32, and would pass a check made on the
  // sum.
  for (const std::uint32_t User_Data_Size : {21u, 0xFFFFFFE0u, 0xFFFFFFFFu})
  {
    Bytes Plain = Whole;
    const Bytes Size = Cardinal_Bytes(User_Data_Size);
    std::copy(Size.begin(), Size.end(), Plain.begin() + 13);
    Expect_Info(Gbx_Get_Compression_Info(Stored_Image(Plain, 0x42), 0x42), 0, 0, 0);
  }

  const Bytes Magic_And_Class = Join({Magic, Cardinal_Bytes(0x03043000)});
  EXPECT_EQ(Gbx_Get_File_Type(Stored_Image(Magic_And_Class, 7), 7), 2);
  Expect_Info(Gbx_Get_Compression_Info(Stored_Image(Magic_And_Class, 7), 7), 0, 0, 0);
}

TEST(Compression_Info, An_Unrecognised_Image_Gives_Zeros)
{
  Bytes Plain = Join({Gbx_Header_Bytes(10, 14), {0x07}});
  // Offset 12 is the highest byte of the class id, so the rest of the header stays whole while the
  // class becomes unknown.
  Plain[12] = 0x04;
  Expect_Info(Gbx_Get_Compression_Info(Stored_Image(Plain, 0), 0), 0, 0, 0);
}
}
