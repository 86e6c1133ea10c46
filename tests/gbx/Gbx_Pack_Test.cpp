#include "gbx/Gbx_Memory_Tools.h"

#include "Byte_Literals.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

const Bytes End_Of_Stream = {0x11, 0x00, 0x00};

// The expanded image of a body, as unpacking makes it: compressed size = uncompressed size + 3.
Bytes Expanded_Plain(const Bytes& Body, const Bytes& User_Data = {})
{
  const auto Size = static_cast<std::uint32_t>(Body.size());
  return Join({Gbx_Header_Bytes(Size, Size + 3, User_Data), Body, End_Of_Stream});
}

struct TWorked_Numbers
{
  std::uint32_t Body_Size;
  Bytes Instruction;
  std::uint32_t Compressed_Size_Field;
  std::uint32_t Packed_Length;
};

void PrintTo(const TWorked_Numbers& Numbers, std::ostream* Out)
{
  *Out << "body of " << Numbers.Body_Size;
}

class Pack_Worked_Numbers : public ::testing::TestWithParam<TWorked_Numbers>
{
};

TEST_P(Pack_Worked_Numbers, Writes_One_Literal_Run_In_Front_Of_The_Body)
{
  const TWorked_Numbers& Numbers = GetParam();
  const Bytes Body = Counting_Bytes(Numbers.Body_Size, 7);
  const std::uint8_t Key = 0xC3;
  TFlexible_Byte_Array Packed;
  ASSERT_EQ(Gbx_Pack(Stored_Image(Expanded_Plain(Body), Key), Packed, 0, Key), 0u);
  EXPECT_EQ(Plain_Bytes(Packed, Key), Join({Gbx_Header_Bytes(Numbers.Body_Size, Numbers.Compressed_Size_Field),
                                            Numbers.Instruction, Body, End_Of_Stream}));
  EXPECT_EQ(Packed.Length(), Numbers.Packed_Length);
  // The offset correction of the block list is the run instruction's length.
  EXPECT_EQ(Gbx_Packed_Size_Delta(Stored_Image(Expanded_Plain(Body), Key), Key),
            static_cast<std::int32_t>(Numbers.Instruction.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pack_Worked_Numbers,
    ::testing::Values(TWorked_Numbers{4, {0x01}, 8, 41}, TWorked_Numbers{10, {0x07}, 14, 47},
                      TWorked_Numbers{18, {0x0F}, 22, 55}, TWorked_Numbers{19, {0x00, 0x01}, 24, 57},
                      TWorked_Numbers{272, {0x00, 0xFE}, 277, 310}, TWorked_Numbers{273, {0x00, 0xFF}, 278, 311},
                      TWorked_Numbers{274, {0x00, 0x00, 0x01}, 280, 313},
                      TWorked_Numbers{276, {0x00, 0x00, 0x03}, 282, 315},
                      TWorked_Numbers{300, {0x00, 0x00, 0x1B}, 306, 339},
                      TWorked_Numbers{528, {0x00, 0x00, 0xFF}, 534, 567},
                      TWorked_Numbers{529, {0x00, 0x00, 0x00, 0x01}, 536, 569},
                      TWorked_Numbers{784, {0x00, 0x00, 0x00, 0x00, 0x01}, 792, 825},
                      TWorked_Numbers{10000, Join({Bytes(40, 0x00), {0x25}}), 10044, 10077}));

class Pack_Round_Trip : public ::testing::TestWithParam<std::uint8_t>
{
};

std::vector<std::uint32_t> Round_Trip_Body_Sizes()
{
  std::vector<std::uint32_t> Sizes = {0};
  for (std::uint32_t Size = 4; Size <= 3000; ++Size)
    Sizes.push_back(Size);
  for (const std::uint32_t Size : {65535u, 65536u, 65553u, 100000u})
    Sizes.push_back(Size);
  return Sizes;
}

// Every body the editor can hold survives packing and unpacking unchanged, the packed file is
// the same whatever the scramble byte, and liblzo2, the codec the game follows, reads back the
// very body we wrote.
TEST_P(Pack_Round_Trip, Unpack_Pack_Unpack_Gives_The_Same_Image_And_Lzo_Reads_The_Body)
{
  const std::uint8_t Key = GetParam();
  const Bytes User_Data = Text_Bytes("header chunks");
  for (const std::uint32_t Size : Round_Trip_Body_Sizes())
  {
    SCOPED_TRACE(Size);
    const Bytes Body = Counting_Bytes(Size, static_cast<std::uint8_t>(Size));
    const Bytes File = Literal_Run_File_Bytes(Body, User_Data);

    TFlexible_Byte_Array Expanded;
    ASSERT_EQ(Gbx_Unpack(Stored_Image(File, Key), Expanded, Key), 0u);
    ASSERT_EQ(Plain_Bytes(Expanded, Key), Expanded_Plain(Body, User_Data));

    TFlexible_Byte_Array Packed;
    ASSERT_EQ(Gbx_Pack(Expanded, Packed, 0, Key), 0u);
    ASSERT_EQ(Plain_Bytes(Packed, Key), File);
    ASSERT_EQ(Lzo_Decompress_Body(File), Body);

    TFlexible_Byte_Array Again;
    ASSERT_EQ(Gbx_Unpack(Packed, Again, Key), 0u);
    ASSERT_EQ(Again, Expanded);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, Pack_Round_Trip, ::testing::Values(0x00, 0x01, 0x80, 0xFE));

TEST(Pack, An_Empty_Body_Is_Written_With_No_Run_Instruction)
{
  TFlexible_Byte_Array Packed;
  ASSERT_EQ(Gbx_Pack(Stored_Image(Expanded_Plain({}), 0x21), Packed, 0, 0x21), 0u);
  EXPECT_EQ(Plain_Bytes(Packed, 0x21), Join({Gbx_Header_Bytes(0, 3), End_Of_Stream}));
}

// In both forms a run that would not give the header's uncompressed size back is refused, so
// the file goes to ".bad"; the destination still holds the whole packed image.
TEST(Pack, Size_Fields_That_Disagree_Fail_The_Self_Test)
{
  for (const std::uint32_t Body_Size : {10u, 18u, 19u, 300u})
  {
    SCOPED_TRACE(Body_Size);
    const Bytes Body = Counting_Bytes(Body_Size);
    const Bytes Expanded = Join({Gbx_Header_Bytes(Body_Size + 1, Body_Size + 3), Body, End_Of_Stream});
    TFlexible_Byte_Array Packed;
    EXPECT_EQ(Gbx_Pack(Stored_Image(Expanded, 0x44), Packed, 0, 0x44), 2103u);
    const Bytes Instruction = Literal_Run_Instruction(Body_Size);
    EXPECT_EQ(Plain_Bytes(Packed, 0x44),
              Join({Gbx_Header_Bytes(Body_Size + 1, static_cast<std::uint32_t>(Body_Size + 3 + Instruction.size())),
                    Instruction, Body, End_Of_Stream}));
  }
}

// No literal run holds 1 to 3 bytes, and a compressed size below 3 leaves no room for the final
// bytes: such an image is written without a run instruction and refused.
TEST(Pack, A_Body_Of_1_To_3_Bytes_Or_No_Final_Bytes_Is_Refused)
{
  for (const std::uint32_t Compressed_Size : {0u, 1u, 2u, 4u, 5u, 6u})
  {
    SCOPED_TRACE(Compressed_Size);
    const Bytes Rest = Counting_Bytes(Compressed_Size, 0x50);
    const Bytes Expanded = Join({Gbx_Header_Bytes(Compressed_Size - std::min(Compressed_Size, 3u), Compressed_Size),
                                 Rest});
    TFlexible_Byte_Array Packed;
    EXPECT_EQ(Gbx_Pack(Stored_Image(Expanded, 0x0F), Packed, 0, 0x0F), 2103u);
    EXPECT_EQ(Plain_Bytes(Packed, 0x0F), Expanded);
  }
  const Bytes Empty_Body_With_Wrong_Size = Join({Gbx_Header_Bytes(2, 3), End_Of_Stream});
  TFlexible_Byte_Array Packed;
  EXPECT_EQ(Gbx_Pack(Stored_Image(Empty_Body_With_Wrong_Size, 0), Packed, 0, 0), 2103u);
}

// The copy of the body never reads past the image's end: only the bytes present are written.
TEST(Pack, An_Image_Shorter_Than_Its_Compressed_Size_Is_Refused)
{
  const Bytes Body = Counting_Bytes(40);
  const Bytes Expanded = Join({Gbx_Header_Bytes(43, 46), Body});
  TFlexible_Byte_Array Packed;
  EXPECT_EQ(Gbx_Pack(Stored_Image(Expanded, 0x77), Packed, 0, 0x77), 2103u);
  EXPECT_EQ(Plain_Bytes(Packed, 0x77), Join({Gbx_Header_Bytes(43, 48), {0x00, 0x19}, Body}));
}

TEST(Pack, A_Packing_Mode_Other_Than_0_Gives_2102_And_The_Header_Up_To_The_Size_Field)
{
  const Bytes Expanded = Expanded_Plain(Counting_Bytes(20), Text_Bytes("abc"));
  TFlexible_Byte_Array Packed;
  EXPECT_EQ(Gbx_Pack(Stored_Image(Expanded, 0x3A), Packed, 1, 0x3A), 2102u);
  EXPECT_EQ(Plain_Bytes(Packed, 0x3A), Bytes(Expanded.begin(), Expanded.begin() + 32));
}

TEST(Pack, An_Image_Not_Gbx_Gives_2101_And_Writes_Nothing)
{
  Bytes Expanded = Expanded_Plain(Counting_Bytes(20));
  Expanded[4] = 0x01;
  TFlexible_Byte_Array Packed;
  EXPECT_EQ(Gbx_Pack(Stored_Image(Expanded, 0x3A), Packed, 0, 0x3A), 2101u);
  EXPECT_TRUE(Packed.Empty());
}

// The offset correction is computed without packing; these cases set it against what packing
// really gives, for sizes that agree and for every way they can disagree.
class TSize_Delta_Shape
{
public:
  const char* Name;
  // The plain expanded image for a body of Body_Size bytes.
  Bytes (*Image)(std::uint32_t Body_Size);
};

void PrintTo(const TSize_Delta_Shape& Shape, std::ostream* Out)
{
  *Out << Shape.Name;
}

class Packed_Size_Delta : public ::testing::TestWithParam<TSize_Delta_Shape>
{
};

// Every length 0 to 2000 (each boundary of the instruction's forms: 18/19, 272/273/274,
// 527/528/529, 782/783/784...) and a few far larger bodies.
std::vector<std::uint32_t> Delta_Body_Sizes()
{
  std::vector<std::uint32_t> Sizes;
  for (std::uint32_t Size = 0; Size <= 2000; ++Size)
    Sizes.push_back(Size);
  for (const std::uint32_t Size : {65535u, 65553u, 65554u, 100000u, 1u << 20})
    Sizes.push_back(Size);
  return Sizes;
}

TEST_P(Packed_Size_Delta, Is_What_Packing_Gives)
{
  const std::uint8_t Key = 0x6D;
  for (const std::uint32_t Size : Delta_Body_Sizes())
  {
    SCOPED_TRACE(Size);
    const TFlexible_Byte_Array Image = Stored_Image(GetParam().Image(Size), Key);
    TFlexible_Byte_Array Packed;
    static_cast<void>(Gbx_Pack(Image, Packed, 0, Key));
    ASSERT_EQ(Gbx_Packed_Size_Delta(Image, Key),
              static_cast<std::int32_t>(static_cast<std::int64_t>(Packed.Length()) - Image.Length()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Packed_Size_Delta,
    ::testing::Values(
        TSize_Delta_Shape{"sizes_agree", [](std::uint32_t Size) { return Expanded_Plain(Counting_Bytes(Size)); }},
        TSize_Delta_Shape{"with_user_data",
                          [](std::uint32_t Size) { return Expanded_Plain(Counting_Bytes(Size), Bytes(300, 0x42)); }},
        TSize_Delta_Shape{"uncompressed_size_one_more",
                          [](std::uint32_t Size) {
                            return Join({Gbx_Header_Bytes(Size + 1, Size + 3), Counting_Bytes(Size), End_Of_Stream});
                          }},
        TSize_Delta_Shape{"compressed_size_past_the_end",
                          [](std::uint32_t Size) {
                            return Join({Gbx_Header_Bytes(Size, Size + 3 + 1 + Size % 300), Counting_Bytes(Size),
                                         End_Of_Stream});
                          }},
        TSize_Delta_Shape{"bytes_after_the_body",
                          [](std::uint32_t Size) {
                            return Join({Gbx_Header_Bytes(Size, Size + 3), Counting_Bytes(Size), End_Of_Stream,
                                         Bytes(1 + Size % 7, 0x99)});
                          }},
        TSize_Delta_Shape{"compressed_size_below_3",
                          [](std::uint32_t Size) {
                            return Join({Gbx_Header_Bytes(Size, Size % 3), Counting_Bytes(Size)});
                          }},
        TSize_Delta_Shape{"not_gbx",
                          [](std::uint32_t Size) {
                            Bytes Image = Expanded_Plain(Counting_Bytes(Size));
                            Image[3] = 0x05;
                            return Image;
                          }},
        TSize_Delta_Shape{"header_cut_short",
                          [](std::uint32_t Size) {
                            const Bytes Image = Expanded_Plain(Counting_Bytes(Size));
                            return Bytes(Image.begin(), Image.begin() + 13 + Size % 20);
                          }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The instruction's length by the rule alone, against the instruction the helpers build on their
// own; no instruction for an empty body, nor for C of 4 to 6 (1 to 3 bytes) or below 3.
TEST(Run_Instruction_Length, Matches_The_Instruction_Written_For_Every_Body)
{
  for (std::uint32_t Body = 4; Body <= 70000; ++Body)
    ASSERT_EQ(Gbx_Run_Instruction_Length(Body + 3), Literal_Run_Instruction(Body).size()) << Body;
  for (const std::uint32_t Compressed_Size : {0u, 1u, 2u, 3u, 4u, 5u, 6u})
    EXPECT_EQ(Gbx_Run_Instruction_Length(Compressed_Size), 0u) << Compressed_Size;
  EXPECT_EQ(Gbx_Run_Instruction_Length(0xFFFFFFFF), 2u + (0xFFFFFFFFu - 22u) / 255u);
}
}
