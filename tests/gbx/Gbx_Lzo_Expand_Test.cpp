#include "gbx/Gbx_Lzo_Expand.h"

#include "gbx/Gbx_Codes.h"
#include "gbx/Gbx_Memory_Tools.h"

#include "Byte_Literals.h"
#include "Game_Map_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

class Lzo_Expand_Real_Maps : public ::testing::TestWithParam<std::string>
{
};

// The game's body expanded through liblzo2 is the very image the editor's own reader makes of the
// same map rewritten as one literal run, under any scramble byte.
TEST_P(Lzo_Expand_Real_Maps, Gives_The_Image_Of_The_Map_Rewritten_As_A_Literal_Run)
{
  SKIP_WITHOUT_REAL_MAPS();
  const Bytes File = Read_File_Bytes(GetParam());
  for (const std::uint8_t Key : {std::uint8_t{0x00}, std::uint8_t{0x5A}, std::uint8_t{0xFF}})
  {
    SCOPED_TRACE(int{Key});
    TFlexible_Byte_Array Expanded;
    const TGbx_Lzo_Expand_Result Result = Gbx_Lzo_Expand_File(TFlexible_Byte_Array(File), Expanded, Key);
    ASSERT_TRUE(Result.Ok) << Result.Reason;
    TFlexible_Byte_Array Unpacked;
    ASSERT_EQ(Gbx_Unpack(Stored_Image(Rewrite_As_Literal_Run(File), Key), Unpacked, Key), 0u);
    EXPECT_EQ(Expanded, Unpacked);
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, Lzo_Expand_Real_Maps, ::testing::ValuesIn(Real_Map_Cases()), [](const auto& Info) {
  return Real_Map_Test_Name(Info.param);
});

// The fixture builder's game map, compressed by liblzo2 as the game compresses, is refused by the
// editor's own reader and expands to the very image the builder lays out, under any scramble byte.
TEST(Lzo_Expand, A_Fixture_Game_Map_Expands_To_The_Fixtures_Image)
{
  for (const std::uint32_t Block_Count : {1u, 300u, 5000u})
  {
    SCOPED_TRACE(Block_Count);
    const TChallenge_Fixture Fixture = Game_Map_Challenge(Block_Count);
    const Bytes File = Fixture.Game_File();
    EXPECT_LT(File.size(), Fixture.Plain_File().size());
    for (const std::uint8_t Key : {std::uint8_t{0x00}, std::uint8_t{0xA7}})
    {
      TFlexible_Byte_Array Unpacked;
      EXPECT_EQ(Gbx_Unpack(Stored_Image(File, Key), Unpacked, Key), Gbx_Code::Instruction_Refused);
      TFlexible_Byte_Array Expanded;
      const TGbx_Lzo_Expand_Result Result = Gbx_Lzo_Expand_File(TFlexible_Byte_Array(File), Expanded, Key);
      ASSERT_TRUE(Result.Ok) << Result.Reason;
      EXPECT_EQ(Expanded, Fixture.Expanded_Image(Key));
    }
  }
}

// A body that does not decompress to exactly the declared size, consuming all of it, is refused
// and leaves nothing behind, even where the image had room made for it.
TEST(Lzo_Expand, A_Refused_Body_Leaves_The_Image_Empty)
{
  const Bytes Body = Counting_Bytes(5000);
  // No user data: the size fields at 25, the packed body from 33.
  const Bytes Good = Lzo_Compress_Body_File(Body);
  const auto With_Sizes = [&Good](std::uint32_t Uncompressed, std::int64_t Body_Change) {
    Bytes Packed(Good.begin() + 33, Good.end());
    if (Body_Change < 0)
      Packed.resize(Packed.size() - static_cast<std::size_t>(-Body_Change));
    else
      Packed.insert(Packed.end(), static_cast<std::size_t>(Body_Change), 0x00);
    return Join({Bytes(Good.begin(), Good.begin() + 25), Cardinal_Bytes(Uncompressed),
                 Cardinal_Bytes(static_cast<std::uint32_t>(Packed.size())), Packed});
  };
  TFlexible_Byte_Array Expanded;
  ASSERT_TRUE(Gbx_Lzo_Expand_File(TFlexible_Byte_Array(With_Sizes(5000, 0)), Expanded, 0x21).Ok);
  // Expands past the size, short of it, ends before its end-of-stream mark, bytes after the mark.
  for (const Bytes& File : {With_Sizes(4999, 0), With_Sizes(5001, 0), With_Sizes(5000, -2), With_Sizes(5000, 3)})
  {
    Expanded = Stored_Image({1, 2, 3}, 0);
    const TGbx_Lzo_Expand_Result Result = Gbx_Lzo_Expand_File(TFlexible_Byte_Array(File), Expanded, 0x21);
    EXPECT_FALSE(Result.Ok);
    EXPECT_FALSE(Result.Reason.empty());
    EXPECT_TRUE(Expanded.Empty());
  }
}
}
