/*
 * Unpacks real maps, walks them and checks rules that hold without knowing the right answer: a
 * known environment, printable names, and block records that follow one another inside the image.
 * A second test takes a built fixture from its file to its expanded image and back. In both, the
 * same key has to go through storing, unpacking and reading.
 */
#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/Gbx_Challenge_Structure.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace
{
// True for non-empty text made of bytes 0x20 to 0x7E. The cast keeps bytes above 0x7F from being
// compared as negative numbers.
bool Printable(std::string_view Text)
{
  for (char Letter : Text)
    if (static_cast<unsigned char>(Letter) < 0x20 || static_cast<unsigned char>(Letter) > 0x7E)
      return false;
  return !Text.empty();
}

class Challenge_Read_Real_Maps : public testing::TestWithParam<std::string>
{
};

TEST_P(Challenge_Read_Real_Maps, Walk_To_A_Plausible_Block_List)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::uint8_t Xor_Key = 0x4B;
  // The body is first rewritten as a literal run, the form Gbx_Unpack is given here.
  const TFlexible_Byte_Array File = Stored_Image(Rewrite_As_Literal_Run(Read_File_Bytes(GetParam())), Xor_Key);
  TFlexible_Byte_Array Image;
  ASSERT_EQ(Gbx_Unpack(File, Image, Xor_Key), 0u);

  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  static const std::set<std::string> Environments{"Stadium", "Alpine", "Bay", "Coast", "Island", "Rally", "Speed"};
  EXPECT_TRUE(Environments.count(List.Environment)) << List.Environment;
  EXPECT_FALSE(List.Walk_Cut_Short);
  EXPECT_EQ(List.String_Table[0], "null");
  ASSERT_GT(List.Block_Count(), 0u);
  ASSERT_EQ(List.Block_Last_String_Index.size(), List.Block_Count());

  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(Image, Xor_Key);
  // Two size fields of 4 bytes each stand directly before the body.
  EXPECT_EQ(List.Sizes_Offset, Info.Data_Offset - 8);
  std::uint32_t Previous_End = Info.Data_Offset;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    SCOPED_TRACE(testing::Message() << "block " << Block);
    // A record may start where the one before ended, or later when an author or skin lies between,
    // but never earlier. The first may not start before the body.
    ASSERT_GE(List.Block_Offsets[Block], Previous_End);
    std::uint32_t Cursor = List.Block_Offsets[Block];
    const TGbx_Indexed_String Name = Gbx_Read_Indexed_String(Image, Cursor, true, Xor_Key);
    // Eight bytes must follow the name; the 64-bit sum cannot wrap.
    ASSERT_LE(std::uint64_t{Cursor} + 8, Image.Length());
    Previous_End = Cursor + 8;
    EXPECT_TRUE(Printable(Gbx_Resolve_Indexed_String(List, Name)))
      << "'" << Gbx_Resolve_Indexed_String(List, Name) << "'";
    if (Block > 0)
    {
      // The table only grows during the walk, so the highest entry known at a block never falls.
      EXPECT_GE(List.Block_Last_String_Index[Block], List.Block_Last_String_Index[Block - 1]);
    }
    EXPECT_LT(List.Block_Last_String_Index[Block], List.String_Table.Count());
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, Challenge_Read_Real_Maps, testing::ValuesIn(Real_Map_Cases()), [](const auto& Info) {
  return Real_Map_Test_Name(Info.param);
});

// The fixture promises the expanded image that Gbx_Unpack makes of its file, and one that
// Gbx_Pack turns back into that file.
TEST(Challenge_Read_Fixture, Its_File_Unpacks_To_Its_Image_And_Packs_Back)
{
  const std::uint8_t Xor_Key = 0x3C;
  const TChallenge_Fixture Fixture = TChallenge_Fixture().Add_Block("A").With_Skin().Add_Block("B").Add_Block("A");
  TFlexible_Byte_Array Image;
  ASSERT_EQ(Gbx_Unpack(Stored_Image(Fixture.Plain_File(), Xor_Key), Image, Xor_Key), 0u);
  // Checked before packing, so that a failure shows which direction went wrong.
  EXPECT_EQ(Image, Fixture.Expanded_Image(Xor_Key));

  TFlexible_Byte_Array Packed;
  ASSERT_EQ(Gbx_Pack(Image, Packed, 0, Xor_Key), 0u);
  EXPECT_EQ(Plain_Bytes(Packed, Xor_Key), Fixture.Plain_File());
}
}
