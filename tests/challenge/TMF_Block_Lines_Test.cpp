#include "challenge/TMF_Block_Lines.h"

#include "challenge/TMF_Block_Record.h"
#include "image/Memory_Tools.h"

#include "Challenge_Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr std::uint8_t Key = 0x21;

TTMF_Challenge_Block_Address_List List_Of(const TChallenge_Fixture_Facts& Facts)
{
  TTMF_Challenge_Block_Address_List List;
  List.Sizes_Offset = Facts.Sizes_Offset;
  List.String_Table = TGbx_String_Table(Facts.String_Table);
  List.Block_Offsets = Facts.Block_Offsets;
  List.Block_Last_String_Index = Facts.Block_Last_String_Index;
  return List;
}

std::string Hex_8(std::uint32_t Value)
{
  char Text[9];
  std::snprintf(Text, sizeof Text, "%08X", Value);
  return Text;
}

// One block's line alone, as the list's model asks for it.
std::string Line_Of(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                    std::uint32_t Block, std::int32_t Size_Delta)
{
  std::string Line;
  TTMF_Block_Lines(List, Size_Delta).Append_Line(Line, Image, Key, Block);
  return Line;
}

std::string Count_Line(std::uint32_t Count)
{
  std::string Line;
  TMF_Append_Block_Count_Line(Line, Count);
  return Line;
}

TEST(Block_List_Lines, Show_The_Count_Then_Every_Block_As_The_Editor_Does)
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain").Add_Block("Checkpoint").With_Skin().Add_Block("RoadMain");
  for (int Block = 0; Block < 8; ++Block)
    Fixture.Add_Block("Checkpoint");
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
  const std::int32_t Size_Delta = 3;

  const std::vector<std::string> Lines = Shown_Block_Lines(Image, List_Of(Facts), Size_Delta, Key);

  ASSERT_EQ(Lines.size(), 12u);
  EXPECT_EQ(Lines[0], "Block Number : 11");
  EXPECT_EQ(Lines[1], "Block 0 (" + Hex_8(Facts.Block_Offsets[0] + 3) + ")-P : RoadMain");
  EXPECT_EQ(Lines[2], "Block 1 (" + Hex_8(Facts.Block_Offsets[1] + 3) + ")-P : Checkpoint");
  EXPECT_EQ(Lines[3], "Block 2 (" + Hex_8(Facts.Block_Offsets[2] + 3) + ")-@ : RoadMain");
  EXPECT_EQ(Lines[10], "Block 9 (" + Hex_8(Facts.Block_Offsets[9] + 3) + ")-@ : Checkpoint");
  EXPECT_EQ(Lines[11], "Block 10 (" + Hex_8(Facts.Block_Offsets[10] + 3) + ")-@ : Checkpoint");
}

TEST(Block_List_Lines, Position_Is_Eight_Upper_Case_Digits_Of_The_Sum_In_32_Bits)
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain");
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  TTMF_Challenge_Block_Address_List List = List_Of(Fixture.Facts());
  const std::uint32_t Offset = List.Block_Offsets[0];

  EXPECT_EQ(Line_Of(Image, List, 0, 0x2F0 - static_cast<std::int32_t>(Offset) + 1),
            "Block 0 (000002F1)-P : RoadMain");
  EXPECT_EQ(Line_Of(Image, List, 0, -static_cast<std::int32_t>(Offset) - 1),
            "Block 0 (FFFFFFFF)-P : RoadMain");
  EXPECT_EQ(Line_Of(Image, List, 0, 0x1A49 - static_cast<std::int32_t>(Offset)),
            "Block 0 (00001A49)-P : RoadMain");
  // Every digit at every place, the two sides of 9 and A next to each other.
  for (const std::uint32_t Position : {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u, 0x9A9A9A9Au, 0xA0000009u,
                                       0x00000000u})
    EXPECT_EQ(Line_Of(Image, List, 0, static_cast<std::int32_t>(Position - Offset)),
              "Block 0 (" + Hex_8(Position) + ")-P : RoadMain");
}

// A back-reference that names no entry says so, and the table is not read past its end.
TEST(Block_List_Lines, A_Back_Reference_Past_The_Table_Shows_The_Missing_Entry)
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain").Add_Block(TFixture_String::Back_Reference(500)).Add_Block(
      TFixture_String::Back_Reference(65535));
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
  const std::vector<std::string> Lines = Shown_Block_Lines(Image, List_Of(Facts), 0, Key);
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[2], "Block 1 (" + Hex_8(Facts.Block_Offsets[1]) + ")-@ : <entry 500 missing>");
  EXPECT_EQ(Lines[3], "Block 2 (" + Hex_8(Facts.Block_Offsets[2]) + ")-@ : <entry 65535 missing>");
}

// Every count of digits, each power of ten's edges and the largest count.
TEST(Block_List_Lines, The_Count_Is_Written_In_Decimal_Whatever_Its_Digits)
{
  for (const std::uint32_t Count : {0u, 7u, 9u, 10u, 99u, 100u, 12345u, 999999u, 1000000u, 999999999u,
                                    1000000000u, 4294967295u})
    EXPECT_EQ(Count_Line(Count), "Block Number : " + std::to_string(Count));
}

TEST(Block_List_Lines, A_Map_Without_Blocks_Has_Only_The_Count_Line)
{
  TChallenge_Fixture Fixture;
  const std::vector<std::string> Lines =
      Shown_Block_Lines(Fixture.Expanded_Image(Key), List_Of(Fixture.Facts()), 9, Key);
  EXPECT_EQ(Lines, std::vector<std::string>{"Block Number : 0"});
}

// Names of every kind and bytes that are no letters: new names, back-references, a reference past
// the table, bytes above 127, a line end and a 0 byte inside a name, and a name far longer than
// any block's.
TChallenge_Fixture Mixed_Names()
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain")
      .Add_Block(std::string("Caf\xE9\n\0Road", 10))
      .With_Author()
      .Add_Block("RoadMain")
      .Add_Block(TFixture_String::Back_Reference(777))
      .Add_Block(TFixture_String::New_String(""))
      .Add_Block(std::string("Caf\xE9\n\0Road", 10))
      .Add_Block(std::string(1000, 'L'))
      .Add_Block(std::string(1000, 'L'));
  return Fixture;
}

// The lines one at a time and many at a time are the same texts: the file's bytes, each name
// escaped where it needs it, and only the name.
TEST(Block_List_Lines, Lines_Alone_And_In_Ranges_Are_The_Same_Texts)
{
  const TChallenge_Fixture Fixture = Mixed_Names();
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
  const TTMF_Challenge_Block_Address_List List = List_Of(Facts);
  const std::int32_t Size_Delta = -2;
  const TTMF_Block_Lines Lines(List, Size_Delta);

  const std::vector<std::string> Returned = Shown_Block_Lines(Image, List, Size_Delta, Key);
  ASSERT_EQ(Returned.size(), 9u);
  const std::string Odd_Name = "Caf\xE9\\n\\x00Road";
  EXPECT_EQ(Returned[2], "Block 1 (" + Hex_8(Facts.Block_Offsets[1] - 2) + ")-P : " + Odd_Name);
  EXPECT_EQ(Returned[4], "Block 3 (" + Hex_8(Facts.Block_Offsets[3] - 2) + ")-@ : <entry 777 missing>");
  EXPECT_EQ(Returned[5], "Block 4 (" + Hex_8(Facts.Block_Offsets[4] - 2) + ")-P : ");
  EXPECT_EQ(Returned[6], "Block 5 (" + Hex_8(Facts.Block_Offsets[5] - 2) + ")-@ : " + Odd_Name);
  EXPECT_EQ(Returned[7], "Block 6 (" + Hex_8(Facts.Block_Offsets[6] - 2) + ")-P : " + std::string(1000, 'L'));
  EXPECT_EQ(Returned[8], "Block 7 (" + Hex_8(Facts.Block_Offsets[7] - 2) + ")-@ : " + std::string(1000, 'L'));

  // Appending keeps what the text held, so many lines can share one buffer.
  std::string Text = "kept|";
  TMF_Append_Block_Count_Line(Text, List.Block_Count());
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    Text += '|';
    Lines.Append_Line(Text, Image, Key, Block);
  }
  std::string Joined = "kept";
  for (const std::string& Line : Returned)
    Joined += "|" + Line;
  EXPECT_EQ(Text, Joined);

  // A range of blocks, each line with its line end; an end past the list stops at its last block.
  const auto Lines_Of = [&](std::size_t First, std::size_t End) {
    std::string Expected = "kept";
    for (std::size_t Block = First; Block < End; ++Block)
      Expected += Returned[Block + 1] + "\n";
    return Expected;
  };
  for (const auto& [First, End] : {std::pair{0u, 8u}, {2u, 5u}, {5u, 100u}, {4u, 4u}, {6u, 3u}, {8u, 9u}})
  {
    SCOPED_TRACE(testing::Message() << First << " to " << End);
    std::string Range = "kept";
    Lines.Append_Lines(Range, Image, Key, First, End);
    EXPECT_EQ(Range, Lines_Of(First, std::max(First, std::min(End, 8u))));
  }
}

// A run of lines counts its blocks' numbers on from the first: at every carry (9 to 10, 99 to
// 100, 999 to 1000), and from any first block, each number is the one its line alone shows.
TEST(Block_List_Lines, Numbers_Carry_Across_Their_Digits_In_A_Run_Of_Lines)
{
  TChallenge_Fixture Fixture;
  for (int Block = 0; Block < 1001; ++Block)
    Fixture.Add_Block(Block % 3 == 0 ? "RoadMain" : "Checkpoint");
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture.Facts());
  ASSERT_EQ(List.Block_Count(), 1001u);
  const TTMF_Block_Lines Lines(List, 0);
  for (const auto& [First, End] : {std::pair{0u, 1001u}, {9u, 11u}, {99u, 101u}, {998u, 1001u}, {7u, 1001u}})
  {
    SCOPED_TRACE(testing::Message() << First << " to " << End);
    std::string Expected;
    for (std::uint32_t Block = First; Block < End; ++Block)
      Expected += Line_Of(Image, List, Block, 0) + "\n";
    std::string Run;
    Lines.Append_Lines(Run, Image, Key, First, End);
    EXPECT_EQ(Run, Expected);
  }
  EXPECT_EQ(Line_Of(Image, List, 1000, 0).substr(0, 12), "Block 1000 (");
  EXPECT_EQ(Line_Of(Image, List, 99, 0).substr(0, 10), "Block 99 (");
}

// A name that needs escaping is escaped where the record holds it (its first use) and where a
// back-reference names its entry (every later use), and each line shows it the same way.
TEST(Block_List_Lines, A_Name_Is_Escaped_At_Its_First_And_Every_Later_Use)
{
  TChallenge_Fixture Fixture;
  const std::string Tabbed("Road\tMain\\\x01", 11);
  Fixture.Add_Block(Tabbed).Add_Block("Plain").Add_Block(Tabbed).Add_Block("Line\rEnd").Add_Block(Tabbed).Add_Block(
      "Line\rEnd");
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
  const std::vector<std::string> Lines = Shown_Block_Lines(Image, List_Of(Facts), 0, Key);
  ASSERT_EQ(Lines.size(), 7u);
  const std::string Tabbed_Shown = "Road\\tMain\\\\\\x01";
  EXPECT_EQ(Lines[1], "Block 0 (" + Hex_8(Facts.Block_Offsets[0]) + ")-P : " + Tabbed_Shown);
  EXPECT_EQ(Lines[2], "Block 1 (" + Hex_8(Facts.Block_Offsets[1]) + ")-P : Plain");
  EXPECT_EQ(Lines[3], "Block 2 (" + Hex_8(Facts.Block_Offsets[2]) + ")-@ : " + Tabbed_Shown);
  EXPECT_EQ(Lines[4], "Block 3 (" + Hex_8(Facts.Block_Offsets[3]) + ")-P : Line\\rEnd");
  EXPECT_EQ(Lines[5], "Block 4 (" + Hex_8(Facts.Block_Offsets[4]) + ")-@ : " + Tabbed_Shown);
  EXPECT_EQ(Lines[6], "Block 5 (" + Hex_8(Facts.Block_Offsets[5]) + ")-@ : Line\\rEnd");
  // Each line alone is the same text as in the run of all of them.
  for (std::uint32_t Block = 0; Block < 6; ++Block)
    EXPECT_EQ(Line_Of(Image, List_Of(Facts), Block, 0), Lines[Block + 1]) << Block;
}

// The shown name of a located record is the same text as the name read out of it.
TEST(Block_List_Lines, The_Shown_Name_Of_A_Located_Record_Is_The_Name_Read)
{
  const TChallenge_Fixture Fixture = Mixed_Names();
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture.Facts());
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    SCOPED_TRACE(Block);
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block, Key);
    ASSERT_TRUE(Record);
    std::string Shown = ">";
    TMF_Append_Shown_Name(Shown, TImage_Reader(Image, Key), List, Record->Name);
    EXPECT_EQ(Shown, ">" + TMF_Shown_Name(List, TMF_Read_Block_Name(Image, List, Block, Key)));
  }
}

// A listed offset whose record the image's end cuts off (a list gone stale) reads no byte past
// the end: the line shows an empty name held in the record.
TEST(Block_List_Lines, A_Record_Cut_By_The_Image_End_Shows_An_Empty_Name)
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain");
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  TTMF_Challenge_Block_Address_List List = List_Of(Fixture.Facts());
  for (const std::uint32_t Offset : {Image.Length() - 11, Image.Length() - 3, Image.Length()})
  {
    SCOPED_TRACE(Offset);
    List.Block_Offsets = {Offset};
    EXPECT_EQ(Line_Of(Image, List, 0, 1), "Block 0 (" + Hex_8(Offset + 1) + ")-P : ");
  }
}
}
