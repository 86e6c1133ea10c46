/*
 * Runs tables of byte sequences through two functions: one decodes a single instruction, the other
 * turns a whole compressed file into its expanded form. Each row becomes a test of its own and
 * repeats under several keys, the input being stored and read under the same key. The first table
 * settles which bytes form a literal run and which code refuses the others; the second builds
 * whole files out of such runs and expects the same codes, plus 2001 for a bad header. A last test
 * takes a run too long for a 32-bit count.
 */
#include "gbx/Gbx_Memory_Tools.h"

#include "Byte_Literals.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The last three bytes of a usual body. Read as an instruction they are refused with 2201, so
// unpacking has to stop ahead of them; it copies them to the output whatever their values, as
// Other_Final_Bytes shows.
const Bytes End_Of_Stream = {0x11, 0x00, 0x00};

struct TInstruction_Case
{
  std::string Name;
  Bytes Plain;
  std::uint32_t Kind;
  // Counts the instruction's own bytes, without the literals behind it. A refusal has 0 here,
  // which lets one cursor check serve both outcomes.
  std::uint32_t Instruction_Length;
  std::uint32_t Literal_Length;
  std::uint32_t Error_Code;
};

// GoogleTest finds this by the argument's type and shows a row by its name; without it a failure
// would print the struct as raw bytes.
void PrintTo(const TInstruction_Case& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class Decode_Instruction : public ::testing::TestWithParam<TInstruction_Case>
{
};

TEST_P(Decode_Instruction, Reads_Literal_Runs_And_Refuses_Everything_Else)
{
  const TInstruction_Case& Case = GetParam();
  for (const std::uint8_t Key : {0x00, 0x99})
  {
    // The instruction stands after two unrelated bytes, as it does inside a file.
    const TFlexible_Byte_Array Image = Stored_Image(Join({{0xAA, 0xBB}, Case.Plain}), Key);
    // Starts past the two filler bytes, so a decoder that ignored the cursor would read 0xAA
    // instead of the case's first byte.
    std::uint32_t Cursor = 2;
    const TGbx_Compress_Data_Type Instruction = Gbx_Decode_Instruction(Image, Cursor, true, Key);
    EXPECT_EQ(Instruction.Kind, Case.Kind);
    EXPECT_EQ(Instruction.Instruction_Length, Case.Instruction_Length);
    EXPECT_EQ(Instruction.Literal_Length, Case.Literal_Length);
    EXPECT_EQ(Instruction.Error_Code, Case.Error_Code);
    EXPECT_EQ(Instruction.Distance, 0u);
    EXPECT_EQ(Instruction.Match_Length, 0u);
    EXPECT_EQ(Cursor, 2 + Case.Instruction_Length);

    // With the third argument false the cursor has to stay put, even when the instruction is good
    // and has a length to step over.
    std::uint32_t Unmoved = 2;
    (void)Gbx_Decode_Instruction(Image, Unmoved, false, Key);
    EXPECT_EQ(Unmoved, 2u);
  }
}

// A first byte from 1 to 15 means that value plus 3 literals: 0x07 gives 10. A first byte of 0
// means 18, plus 255 for each further zero, plus the byte that ends the zeros: {0x00, 0x00, 0x01}
// gives 18 + 255 + 1 = 274, and Long_10000 gives 18 + 39 * 255 + 37. The rows with 2201 start with
// 16 or more; those with 2002 run out of bytes.
INSTANTIATE_TEST_SUITE_P(
    Instructions, Decode_Instruction,
    ::testing::Values(TInstruction_Case{"Short_4", {0x01, 0xCC}, 20, 1, 4, 0},
                      TInstruction_Case{"Short_10", {0x07}, 20, 1, 10, 0},
                      TInstruction_Case{"Short_18", {0x0F}, 20, 1, 18, 0},
                      TInstruction_Case{"Long_19", {0x00, 0x01}, 10, 2, 19, 0},
                      TInstruction_Case{"Long_273", {0x00, 0xFF, 0x00}, 10, 2, 273, 0},
                      TInstruction_Case{"Long_274", {0x00, 0x00, 0x01}, 10, 3, 274, 0},
                      TInstruction_Case{"Long_10000", Join({Bytes(40, 0x00), {0x25}}), 10, 41, 10000, 0},
                      TInstruction_Case{"Match_16", {0x10, 0x00, 0x00}, 0, 0, 0, 2201},
                      TInstruction_Case{"End_Of_Stream", {0x11, 0x00, 0x00}, 0, 0, 0, 2201},
                      TInstruction_Case{"First_Run_Of_One", {0x12, 0x41}, 0, 0, 0, 2201},
                      TInstruction_Case{"Byte_255", {0xFF}, 0, 0, 0, 2201},
                      TInstruction_Case{"Cut_After_The_First_Byte", {0x00}, 0, 0, 0, 2002},
                      TInstruction_Case{"Cut_In_The_Zeros", {0x00, 0x00, 0x00}, 0, 0, 0, 2002},
                      TInstruction_Case{"At_The_End", {}, 0, 0, 0, 2002}),
    [](const auto& Info) { return Info.param.Name; });

struct TUnpack_Case
{
  std::string Name;
  Bytes File;
  std::uint32_t Expected_Code;
  // Empty wherever Expected_Code is not 0, since a failure must leave no partial image.
  Bytes Expected_Image;
};

void PrintTo(const TUnpack_Case& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class Unpack : public ::testing::TestWithParam<TUnpack_Case>
{
};

TEST_P(Unpack, Gives_The_Expanded_Image_Or_A_Code_And_Nothing)
{
  const TUnpack_Case& Case = GetParam();
  for (const std::uint8_t Key : {0x00, 0x5A, 0xFE})
  {
    const TFlexible_Byte_Array Source = Stored_Image(Case.File, Key);
    // Filled beforehand, so that a success has to replace the old bytes and a failure has to clear
    // them.
    TFlexible_Byte_Array Destination = Stored_Image({1, 2, 3}, Key);
    EXPECT_EQ(Gbx_Unpack(Source, Destination, Key), Case.Expected_Code) << int{Key};
    EXPECT_EQ(Plain_Bytes(Destination, Key), Case.Expected_Image) << int{Key};
    EXPECT_EQ(Source, Stored_Image(Case.File, Key));
  }
}

const Bytes Ten = Counting_Bytes(10, 0x30);
const Bytes Nine = Counting_Bytes(9, 0x60);

// The body keeps its 14 bytes (1 of instruction, 10 literals, 3 final) and only the header's claim
// varies. A claim of 15 sends the loop round again after the run, where it meets 0x11 as an
// instruction: hence 2201 for that row.
Bytes With_Compressed_Size(std::uint32_t Compressed_Size)
{
  return Join({Gbx_Header_Bytes(10, Compressed_Size), {0x07}, Ten, End_Of_Stream});
}

// Where unpacking succeeds, the instruction bytes drop out and the header's second size becomes
// the literals plus 3: the first row goes from 1 + 10 + 3 = 14 to 13. The names end up in test
// names, so they must be unique and hold only letters, digits and underscores.
std::vector<TUnpack_Case> Unpack_Cases()
{
  const Bytes Expanded_Ten = Join({Gbx_Header_Bytes(10, 13), Ten, End_Of_Stream});
  std::vector<TUnpack_Case> Cases = {
      {"Worked_Example", Join({Gbx_Header_Bytes(10, 14), {0x07}, Ten, End_Of_Stream}), 0, Expanded_Ten},
      {"Body_Of_300", Join({Gbx_Header_Bytes(300, 306), {0x00, 0x00, 0x1B}, Counting_Bytes(300), End_Of_Stream}), 0,
       Join({Gbx_Header_Bytes(300, 303), Counting_Bytes(300), End_Of_Stream})},
      {"Empty_Body", Join({Gbx_Header_Bytes(0, 3), End_Of_Stream}), 0, Join({Gbx_Header_Bytes(0, 3), End_Of_Stream})},
      {"User_Data_Kept", Join({Gbx_Header_Bytes(4, 8, Text_Bytes("chunks")), {0x01}, Counting_Bytes(4), End_Of_Stream}),
       0, Join({Gbx_Header_Bytes(4, 7, Text_Bytes("chunks")), Counting_Bytes(4), End_Of_Stream})},
      {"Two_Runs",
       Join({Gbx_Header_Bytes(9, 14), {0x01}, Bytes(Nine.begin(), Nine.begin() + 4), {0x02},
             Bytes(Nine.begin() + 4, Nine.end()), End_Of_Stream}),
       0, Join({Gbx_Header_Bytes(9, 12), Nine, End_Of_Stream})},
      {"Runs_Of_19_273_274",
       Join({Gbx_Header_Bytes(566, 574), {0x00, 0x01}, Counting_Bytes(19), {0x00, 0xFF}, Counting_Bytes(273),
             {0x00, 0x00, 0x01}, Counting_Bytes(274), End_Of_Stream}),
       0, Join({Gbx_Header_Bytes(566, 569), Counting_Bytes(19), Counting_Bytes(273), Counting_Bytes(274),
                End_Of_Stream})},
      {"Other_Final_Bytes", Join({Gbx_Header_Bytes(10, 14), {0x07}, Ten, {0xDE, 0xAD, 0x01}}), 0,
       Join({Gbx_Header_Bytes(10, 13), Ten, {0xDE, 0xAD, 0x01}})},
      {"First_Run_Of_One_Literal", Join({Gbx_Header_Bytes(1, 5), {0x12, 0x41}, End_Of_Stream}), 2201, {}},
      {"Match_After_A_Run", Join({Gbx_Header_Bytes(10, 17), {0x07}, Ten, {0x20, 0x00, 0x00}, End_Of_Stream}), 2201,
       {}},
      {"Compressed_Size_Past_The_Body", With_Compressed_Size(15), 2201, {}},
      {"One_Byte_After_The_Final_Bytes", Join({Gbx_Header_Bytes(10, 14), {0x07}, Ten, End_Of_Stream, {0x00}}), 2002,
       {}},
      {"Uncompressed_Size_Too_Large", Join({Gbx_Header_Bytes(11, 14), {0x07}, Ten, End_Of_Stream}), 2002, {}},
      {"Uncompressed_Size_Too_Small", Join({Gbx_Header_Bytes(9, 14), {0x07}, Ten, End_Of_Stream}), 2002, {}},
      {"Literals_Cut_By_The_End", Join({Gbx_Header_Bytes(10, 14), {0x07}, Counting_Bytes(5)}), 2002, {}},
      {"Final_Bytes_Cut_By_The_End", Join({Gbx_Header_Bytes(10, 14), {0x07}, Ten, {0x11}}), 2002, {}},
      {"Instruction_Cut_By_The_End", Join({Gbx_Header_Bytes(19, 24), {0x00, 0x00}}), 2002, {}},
      {"Nothing_After_The_Header", Gbx_Header_Bytes(0, 3), 2002, {}},
      {"Not_Gbx", Join({Text_Bytes("GBX"), Bytes(40, 0)}), 2001, {}},
      {"Twelve_Bytes", Bytes(Expanded_Ten.begin(), Expanded_Ten.begin() + 12), 2001, {}},
      {"Header_Cut_Short", Bytes(Expanded_Ten.begin(), Expanded_Ten.begin() + 32), 2001, {}},
  };
  // The compressed-size field only bounds the instruction loop: any value from 4 to 14 stops it
  // after the one run; 3 or less reads no instruction at all.
  for (std::uint32_t Compressed_Size = 4; Compressed_Size <= 14; ++Compressed_Size)
    Cases.push_back({"Compressed_Size_" + std::to_string(Compressed_Size), With_Compressed_Size(Compressed_Size), 0,
                     Expanded_Ten});
  // With no run read, the ten bytes the header promises are missing. Empty_Body passes with a size
  // of 3 because it promises none.
  for (std::uint32_t Compressed_Size = 0; Compressed_Size <= 3; ++Compressed_Size)
    Cases.push_back(
        {"Compressed_Size_" + std::to_string(Compressed_Size), With_Compressed_Size(Compressed_Size), 2002, {}});
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Files, Unpack, ::testing::ValuesIn(Unpack_Cases()),
                         [](const auto& Info) { return Info.param.Name; });

// A run of zeros so long that its literal count passes 32 bits: no image can hold its literals,
// so it is refused like a run cut off by the end rather than read with a wrapped count.
TEST(Decode_Long_Run, A_Literal_Count_Past_32_Bits_Is_Cut_Off)
{
  // The first zero marks a long run and the other 16,999,999 add 255 each, so the count is 18 +
  // 4,334,999,745 + 255 = 4,335,000,018. Wrapped at 32 bits it would look like a plausible
  // 40,032,722.
  const TFlexible_Byte_Array Image = Stored_Image(Join({Bytes(17000000, 0x00), {0xFF}}), 0x13);
  std::uint32_t Cursor = 0;
  const TGbx_Compress_Data_Type Instruction = Gbx_Decode_Instruction(Image, Cursor, true, 0x13);
  EXPECT_EQ(Instruction.Error_Code, 2002u);
  EXPECT_EQ(Instruction.Literal_Length, 0u);
  EXPECT_EQ(Cursor, 0u);
}
}
