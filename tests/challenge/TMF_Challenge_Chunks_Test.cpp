#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Challenge_Header.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Memory_Tools.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
constexpr std::uint8_t Xor_Key = 0x5A;

TFlexible_Byte_Array Real_Map_Image(const std::string& Path)
{
  TFlexible_Byte_Array Image;
  if (Gbx_Unpack(Stored_Image(Rewrite_As_Literal_Run(Read_File_Bytes(Path)), Xor_Key), Image, Xor_Key) != 0)
    throw std::runtime_error("the real map does not unpack");
  return Image;
}

std::uint32_t Plain_Cardinal(const TFlexible_Byte_Array& Image, std::uint32_t Offset)
{
  std::uint32_t Cursor = Offset;
  return Read_Cardinal(Image, Cursor, false, Xor_Key);
}

void Expect_All_Found(const TTMF_Challenge_Chunks& Chunks)
{
  for (const auto& [Name, Part] : std::initializer_list<std::pair<const char*, const TTMF_Found*>>{
         {"header table", &Chunks.Header_Table},
         {"header times", &Chunks.Header_Times},
         {"header identity", &Chunks.Header_Identity},
         {"vehicle", &Chunks.Vehicle},
         {"parameters", &Chunks.Parameters},
         {"checkpoints", &Chunks.Checkpoints},
         {"laps", &Chunks.Laps},
         {"mod", &Chunks.Mod},
         {"play mode", &Chunks.Play_Mode},
         {"map", &Chunks.Map},
         {"password", &Chunks.Password}})
    EXPECT_TRUE(Part->Found) << Name << ": " << Part->Absent_Reason;
}

std::optional<std::uint32_t> Stored_Time(std::optional<std::uint32_t> Header_Time)
{
  return Header_Time.value_or(TMF_No_Time);
}

class Challenge_Chunks_Real_Maps : public testing::TestWithParam<std::string>
{
};

// Every chunk is found, each where its identifier says, and the copies of the medal times and of the
// identity agree with one another and with the header's description.
TEST_P(Challenge_Chunks_Real_Maps, Finds_Every_Chunk_And_Its_Copies_Agree)
{
  const TFlexible_Byte_Array Image = Real_Map_Image(GetParam());
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
  Expect_All_Found(Chunks);
  ASSERT_TRUE(Chunks.Map.Found);

  // The chunks follow one another without a gap up to the map chunk.
  EXPECT_EQ(Chunks.Vehicle.Offset + Chunks.Vehicle.Length, Chunks.Parameters.Offset);
  EXPECT_EQ(Chunks.Parameters.Offset + Chunks.Parameters.Length, Chunks.Checkpoints.Offset);
  EXPECT_EQ(Chunks.Checkpoints.Offset + Chunks.Checkpoints.Length, Chunks.Laps.Offset);
  EXPECT_EQ(Chunks.Laps.Offset + Chunks.Laps.Length, Chunks.Mod.Offset);
  EXPECT_EQ(Chunks.Mod.Offset + Chunks.Mod.Length, Chunks.Play_Mode.Offset);
  EXPECT_EQ(Chunks.Play_Mode.Offset + Chunks.Play_Mode.Length, Chunks.Map.Offset);
  EXPECT_EQ(Plain_Cardinal(Image, Chunks.Checkpoints.Size_Offset), 4 + 12 * Chunks.Checkpoints.Count);
  EXPECT_EQ(Chunks.Map.Block_Count, List.Block_Count());
  EXPECT_EQ(Plain_Cardinal(Image, Chunks.Password.Offset), TMF_Body_Chunk::Password);
  EXPECT_EQ(Chunks.Password.Crc_Offset + 4 + 12, Chunks.Body_End);

  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  ASSERT_TRUE(Header.Description_Read);
  for (const TTMF_Medal_Times* Medals : {&Chunks.Header_Times.Medals, &Chunks.Parameters.Medals})
  {
    EXPECT_EQ(Medals->Time(TTMF_Medal::Bronze), Stored_Time(Header.Bronze_Time));
    EXPECT_EQ(Medals->Time(TTMF_Medal::Silver), Stored_Time(Header.Silver_Time));
    EXPECT_EQ(Medals->Time(TTMF_Medal::Gold), Stored_Time(Header.Gold_Time));
    EXPECT_EQ(Medals->Time(TTMF_Medal::Author), Stored_Time(Header.Author_Time));
    for (std::size_t Medal = 0; Medal < TMF_Medal_Count; ++Medal)
      EXPECT_EQ(Plain_Cardinal(Image, Medals->Offsets[Medal]), Medals->Times[Medal]);
  }

  for (const TTMF_Identity_Fields* Identity : {&Chunks.Header_Identity.Identity, &Chunks.Map.Identity})
  {
    EXPECT_EQ(Identity->Uid.Text, Header.Uid);
    EXPECT_EQ(Identity->Author.Text, Header.Author);
    EXPECT_EQ(Identity->Environment.Text, List.Environment);
    std::string Name = Identity->Name;
    if (Name.rfind("\xEF\xBB\xBF", 0) == 0)
      Name.erase(0, 3);
    EXPECT_EQ(Name, Header.Name);
    EXPECT_EQ(Plain_Cardinal(Image, Identity->Name_Length_Offset), Identity->Name.size());
  }
  EXPECT_EQ(Chunks.Map.Identity.Uid.Place.Flags, 0x8000u);
  EXPECT_EQ(Chunks.Header_Identity.Identity.Uid.Place.Flags, 0x8000u);
  EXPECT_EQ(Chunks.Map.Decoration[2].Text, "Nadeo");
  EXPECT_GT(Chunks.Map.Size[0], 0u);
}

INSTANTIATE_TEST_SUITE_P(Maps, Challenge_Chunks_Real_Maps, testing::ValuesIn(Real_Map_Paths()),
                         [](const auto& Info) { return Real_Map_Test_Name(Info.param); });
}
