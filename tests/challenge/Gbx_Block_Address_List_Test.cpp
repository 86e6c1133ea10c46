/*
 * Builds small challenges with a fixture, walks their images with Gbx_Read_Block_Address_List and
 * compares the result with the facts the fixture kept while building. The tables of cases hold
 * functions that build the input, and the parameterised tests run them under several scramble
 * bytes. The first group expects a complete walk, the second shows how the walk tells an author
 * from the next block's name, and the last two cut or corrupt the image and expect the blocks
 * before the damage to be kept. The key that scrambled an image must also be the one given to the
 * walk.
 */
#include "Byte_Literals.h"
#include "Challenge_Fixture.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/Gbx_Challenge_Structure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using TStrings = std::vector<std::string>;
using TOffsets = std::vector<std::uint32_t>;

// XOR with 0 changes nothing, so a read that left out the key would pass under the first value and
// fail under the others.
const std::uint8_t Xor_Keys[] = {0, 0x5A, 254};

// Reads the name at the block's offset and resolves it: a new string gives its own text, a
// back-reference the table entry it points to. Block must be below List.Block_Count(), as the
// offset is indexed unchecked.
std::string Block_Name(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                       std::uint32_t Block, std::uint8_t Xor_Key)
{
  std::uint32_t Cursor = List.Block_Offsets[Block];
  // The std::string is made in the same expression as the indexed string it comes from, so the
  // text is copied while that temporary still lives.
  return std::string(Gbx_Resolve_Indexed_String(List, Gbx_Read_Indexed_String(Image, Cursor, true, Xor_Key)));
}

// The walk finds exactly what the fixture built, whatever the scramble byte.
void Expect_Walk_Finds_Facts(const TChallenge_Fixture& Fixture)
{
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
  for (std::uint8_t Xor_Key : Xor_Keys)
  {
    SCOPED_TRACE(testing::Message() << "Xor_Key " << int{Xor_Key});
    const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
    EXPECT_EQ(List.Sizes_Offset, Facts.Sizes_Offset);
    EXPECT_EQ(List.Environment, Facts.Environment);
    EXPECT_EQ(List.String_Table.Texts(), Facts.String_Table);
    EXPECT_EQ(List.First_Block_Name_Index, Facts.First_Block_Name_Index);
    EXPECT_EQ(List.Block_Last_String_Index, Facts.Block_Last_String_Index);
    EXPECT_EQ(List.Block_Offsets, Facts.Block_Offsets);
    EXPECT_FALSE(List.Walk_Cut_Short);
    // The expectations above do not stop the test when they fail, so the loop is bounded by both
    // counts to stay inside the shorter vector.
    for (std::uint32_t Block = 0; Block < List.Block_Count() && Block < Facts.Block_Names.size(); ++Block)
      EXPECT_EQ(Block_Name(Image, List, Block, Xor_Key), Facts.Block_Names[Block]) << "block " << Block;
  }
}

// One fixture and what is special about it. Name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
class TWalk_Case
{
public:
  const char* Name;
  // A function and not a finished fixture, so building happens inside the test that uses it.
  std::function<TChallenge_Fixture()> Build;
  // What this case is about, checked by hand on top of the facts the fixture gives.
  std::function<void(const TTMF_Challenge_Block_Address_List&)> Check;
};

// Texts of different lengths, one of them a single character and one empty, so that a skip over
// the skin has to follow each length.
TFixture_Skin Skin_With_Paths()
{
  TFixture_Skin Skin;
  Skin.First_Group = {"Skins\\Any\\Pack.zip", "http://example.org/Pack.zip"};
  Skin.Second_Group = {"P", ""};
  return Skin;
}

// Each case goes through the full comparison with the fixture's facts; a nullptr in the last place
// means that comparison is enough.
const TWalk_Case Walk_Cases[] = {
  {"No_Blocks", [] { return TChallenge_Fixture(); },
   [](const TTMF_Challenge_Block_Address_List& List) {
     EXPECT_EQ(List.Block_Count(), 0u);
     EXPECT_TRUE(List.Block_Last_String_Index.empty());
     // Without blocks the index stays 0, the same value as for a first block whose name is a
     // back-reference.
     EXPECT_EQ(List.First_Block_Name_Index, 0u);
     // The size fields lie 25 bytes plus the user data into the image: 25 + 24 = 49 here, and 25 +
     // 1000 = 1025 in Large_User_Data.
     EXPECT_EQ(List.Sizes_Offset, 25u + 24u);
     EXPECT_EQ(List.Environment, "Stadium");
     // Entry 0 is "null"; the strings follow in reading order, each stored once. A later use of
     // "Stadium" or "Nadeo" is a back-reference and adds no entry.
     EXPECT_EQ(List.String_Table.Texts(),
               (TStrings{"null", "StadiumCar", "Nadeo", "FixtureMapUid0000000000000", "Stadium", "fixture_author",
                         "Day"}));
   }},
  {"No_Leading_Strings",
   [] { return TChallenge_Fixture().Leading_Strings({}).Add_Block("RoadMain").Add_Block("RoadMain"); },
   [](const TTMF_Challenge_Block_Address_List& List) {
     // With no leading strings the map uid is the first string stored, right after "null".
     EXPECT_EQ(List.String_Table[1], "FixtureMapUid0000000000000");
     EXPECT_EQ(List.Block_Count(), 2u);
   }},
  {"Empty_Leading_Entries_Add_Nothing",
   [] {
     return TChallenge_Fixture()
       .Leading_Strings({TFixture_String::Empty_Entry(), "Car", TFixture_String::Empty_Entry(),
                         TFixture_String::Empty_Entry()})
       .Add_Block("RoadMain");
   },
   [](const TTMF_Challenge_Block_Address_List& List) {
     // Four leading entries were written but one has text, so "Car" is entry 1 and the uid entry
     // 2. Counting the empty ones would shift each later back-reference.
     EXPECT_EQ(List.String_Table[1], "Car");
     EXPECT_EQ(List.String_Table[2], "FixtureMapUid0000000000000");
   }},
  {"First_Name_A_Back_Reference",
   [] {
     return TChallenge_Fixture().Leading_Strings({"StadiumCar", "RoadMain"}).Add_Block("RoadMain").Add_Block(
       "StadiumRoadMainGTCurve2");
   },
   [](const TTMF_Challenge_Block_Address_List& List) {
     // The first block's name was already a leading string, so the block brings no entry of its
     // own and the index stays 0.
     EXPECT_EQ(List.First_Block_Name_Index, 0u);
     // The second block's name is new and adds one entry to the table.
     EXPECT_EQ(List.Block_Last_String_Index[0] + 1, List.Block_Last_String_Index[1]);
   }},
  {"Repeated_Names",
   [] {
     return TChallenge_Fixture()
       .Add_Block("StadiumCircuitBase", {0, 10, 1, 10})
       .Add_Block("StadiumCircuitBase", {1, 11, 1, 10})
       .Add_Block("StadiumRoadMain", {2, 12, 1, 10})
       .Add_Block("StadiumCircuitBase", {3, 13, 1, 10});
   },
   [](const TTMF_Challenge_Block_Address_List& List) {
     EXPECT_EQ(List.String_Table[List.First_Block_Name_Index], "StadiumCircuitBase");
     // Entries 0 to 6 are filled before the blocks. The first name becomes entry 7 and its repeat
     // adds nothing; "StadiumRoadMain" becomes entry 8, and the last block, pointing back to 7,
     // still has 8 as the highest entry so far.
     EXPECT_EQ(List.Block_Last_String_Index, (TOffsets{7, 7, 8, 8}));
   }},
  {"Author_Folded_As_New_String",
   [] {
     // "Bob" replaces the decoration's usual author, so no spelling of "Nadeo" is in the table
     // before the block's author is read. That author has to be recognised whatever the case of
     // its letters.
     return TChallenge_Fixture()
       .Leading_Strings({"StadiumCar"})
       .Decoration_Strings("Day", "Stadium", "Bob")
       .Add_Block("StadiumRoadMain")
       .With_Author(TFixture_String::New_String("NaDeO"))
       .Add_Block("StadiumRoadMain");
   },
   [](const TTMF_Challenge_Block_Address_List& List) {
     // The author is appended after the first block's name, so only the second block counts it.
     EXPECT_EQ(List.String_Table[List.String_Table.Count() - 1], "NaDeO");
     EXPECT_EQ(List.Block_Last_String_Index[1], List.Block_Last_String_Index[0] + 1);
   }},
  {"Author_Folded_As_Back_Reference",
   [] {
     // Here the author is an index to entry 2, so it has to be resolved through the table before
     // it is compared without regard to case.
     return TChallenge_Fixture()
       .Leading_Strings({"StadiumCar", "nAdEO"})
       .Add_Block("StadiumRoadMain")
       .With_Skin({}, "nAdEO")
       .Add_Block("StadiumRoadMain");
   },
   [](const TTMF_Challenge_Block_Address_List& List) { EXPECT_EQ(List.Block_Count(), 2u); }},
  {"Author_Without_Skin_Node",
   [] { return TChallenge_Fixture().Add_Block("A").With_Author().Add_Block("B").With_Author().Add_Block("C"); },
   nullptr},
  {"Skin_Nodes_With_Both_Path_Group_Forms",
   [] {
     // Skin nodes with and without paths stand between the blocks, and one author is a new string.
     // A node skipped by the wrong length would shift the next block's offset and fail the
     // comparison.
     return TChallenge_Fixture()
       .Add_Block("A")
       .With_Skin()
       .Add_Block("B")
       .With_Skin(Skin_With_Paths())
       .Add_Block("A")
       .With_Skin(Skin_With_Paths(), TFixture_String::New_String("NADEO"))
       .Add_Block("C");
   },
   nullptr},
  {"Environment_As_Back_Reference",
   [] { return TChallenge_Fixture().Leading_Strings({"AlpineCar", "Alpine"}).Environment("Alpine").Add_Block("A"); },
   [](const TTMF_Challenge_Block_Address_List& List) {
     EXPECT_EQ(List.Environment, "Alpine");
     // "Alpine" is entry 2 already, so the environment adds nothing. "Stadium" and "Nadeo", which
     // the default leading strings and environment otherwise supply earlier, are new after "Day",
     // and the block's name becomes entry 8.
     EXPECT_EQ(List.String_Table.Texts(), (TStrings{"null", "AlpineCar", "Alpine", "FixtureMapUid0000000000000",
                                            "fixture_author", "Day", "Stadium", "Nadeo", "A"}));
   }},
  {"Environment_Past_The_Table_Is_Empty",
   [] { return TChallenge_Fixture().Environment(TFixture_String::Back_Reference(900)).Add_Block("A"); },
   [](const TTMF_Challenge_Block_Address_List& List) { EXPECT_EQ(List.Environment, ""); }},
  {"Name_Past_The_Table_Fails_The_Author_Test_And_The_Walk_Goes_On",
   [] {
     // Index 60000 resolves to an empty text, which is no author, so the record counts as a block
     // and the two after it are still found.
     return TChallenge_Fixture()
       .Add_Block("A")
       .Add_Block(TFixture_String::Back_Reference(60000))
       .Add_Block("B")
       .With_Author()
       .Add_Block("A");
   },
   [](const TTMF_Challenge_Block_Address_List& List) { EXPECT_EQ(List.Block_Count(), 4u); }},
  {"Large_User_Data", [] { return TChallenge_Fixture().User_Data_Size(1000).Add_Block("A").Add_Block("B"); },
   [](const TTMF_Challenge_Block_Address_List& List) {
     EXPECT_EQ(List.Sizes_Offset, 1025u);
     // The two size fields take 8 bytes from 1025 on, so the body starts at 1033 and a block can
     // only lie beyond that.
     EXPECT_EQ(List.Block_Offsets[0] > 1033u, true);
   }},
  {"Blocks_Up_To_The_Images_End",
   [] { return TChallenge_Fixture().End_Chunk(false).Add_Block("A").With_Author().Add_Block("B"); }, nullptr},
};

class Challenge_Read_Walk : public testing::TestWithParam<TWalk_Case>
{
};

TEST_P(Challenge_Read_Walk, Finds_What_Was_Built)
{
  const TChallenge_Fixture Fixture = GetParam().Build();
  Expect_Walk_Finds_Facts(Fixture);
  // An empty std::function tests as false. The list for Check comes from a separate walk under one
  // more key.
  if (GetParam().Check)
    GetParam().Check(Gbx_Read_Block_Address_List(Fixture.Expanded_Image(0x33), 0x33));
}

INSTANTIATE_TEST_SUITE_P(Cases, Challenge_Read_Walk, testing::ValuesIn(Walk_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// An author other than "Nadeo" does not pass the author test, so its string is read as the start
// of the next block. The real block "B" is then never reached, because the block count of 2 is
// used up.
TEST(Challenge_Read_Walk_Misread, Failing_Author_Is_Taken_For_The_Next_Blocks_Name)
{
  const TChallenge_Fixture Fixture = TChallenge_Fixture().Add_Block("A").With_Author("Bob").Add_Block("B");
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(0x21);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, 0x21);

  ASSERT_EQ(List.Block_Count(), 2u);
  // A block is its name and eight bytes, so the misread one starts exactly 8 after the first
  // block's bytes.
  EXPECT_EQ(List.Block_Offsets[1], Facts.Block_Bytes_Offsets[0] + 8);
  EXPECT_EQ(Block_Name(Image, List, 1, 0x21), "Bob");
  // Taken as a new string, "Bob" also enters the table and is the last entry at that block.
  EXPECT_EQ(List.String_Table[List.Block_Last_String_Index[1]], "Bob");
}

// 0x03043021 read as an indexed string is a back-reference to entry 0x3021. With that entry
// holding "Nadeo", only the end test keeps the walk from taking the next block for an author.
TEST(Challenge_Read_Walk_Misread, End_Chunk_Value_Ends_A_Block_Without_The_Author_Test)
{
  // Fillers take entries 1 to 0x3020, each with its own text, so that "Nadeo" lands exactly on
  // 0x3021.
  std::vector<TFixture_String> Leading;
  for (int Entry = 1; Entry < 0x3021; ++Entry)
    Leading.push_back(TFixture_String::New_String("Filler" + std::to_string(Entry)));
  Leading.push_back(TFixture_String::New_String("Nadeo"));
  // The index is the low word and the flags the high word: flags 0x0304 with index 0x3021 make the
  // four bytes read as 0x03043021.
  const TChallenge_Fixture Fixture = TChallenge_Fixture()
                                       .Leading_Strings(Leading)
                                       .Add_Block("A")
                                       .Add_Block(TFixture_String::Back_Reference(0x3021, 0x0304))
                                       .Add_Block("B");
  Expect_Walk_Finds_Facts(Fixture);
  // Confirms that the block's name does resolve to the author's text, without which the test would
  // prove nothing.
  EXPECT_EQ(Fixture.Facts().Block_Names[1], "Nadeo");

  // The same bytes with other flags are a passing author: the walk steps over it and a node
  // reference made of block 1's first four bytes, and reads a block from the last four.
  const TChallenge_Fixture Author_Instead = TChallenge_Fixture()
                                              .Leading_Strings(Leading)
                                              .Add_Block("A")
                                              .Add_Block(TFixture_String::Back_Reference(0x3021, 0x4000),
                                                         {1, 2, 3, 4, 5, 6, 7, 8})
                                              .Add_Block("B");
  // The four author bytes and the node reference 1, 2, 3, 4 are stepped over. The bytes 5, 6, 7, 8
  // then serve as a name: their low word 0x0605 is a back-reference to entry 1541, a filler.
  const TTMF_Challenge_Block_Address_List List =
    Gbx_Read_Block_Address_List(Author_Instead.Expanded_Image(0), 0);
  // Only the second block's offset is of interest; how many blocks the shifted walk finds after it
  // is left open.
  ASSERT_GE(List.Block_Count(), 2u);
  // Four bytes of author and four of node reference give the 8.
  EXPECT_EQ(List.Block_Offsets[1], Author_Instead.Facts().Block_Offsets[1] + 8);
}

// Images that end too early or hold counts and lengths that cannot be right.
class TCut_Case
{
public:
  const char* Name;
  // Gives the bytes before scrambling; the test scrambles them with its own key.
  std::function<std::vector<std::uint8_t>()> Plain;
  // How many whole blocks stand before the damage.
  std::uint32_t Blocks_Found;
};

// Without an end chunk nothing after "C" can be taken for a further block when the count is
// raised. The skin after "A" supplies a text length to damage.
TChallenge_Fixture Three_Blocks()
{
  return TChallenge_Fixture().End_Chunk(false).Add_Block("A").With_Skin(Skin_With_Paths()).Add_Block("B").Add_Block(
    "C");
}

// Overwrites four bytes in place, so the other offsets stay as the fixture gave them. Offset + 4
// must not pass the end.
std::vector<std::uint8_t> Patched(const TChallenge_Fixture& Fixture, std::uint32_t Offset, std::uint32_t Value)
{
  std::vector<std::uint8_t> Plain = Fixture.Plain_Expanded();
  const std::vector<std::uint8_t> Bytes = Cardinal_Bytes(Value);
  std::copy(Bytes.begin(), Bytes.end(), Plain.begin() + Offset);
  return Plain;
}

// Offset 13 holds the user data size: 0xFFFFFFF0 + 25 is 9 in 32 bits, which would seem to lie
// inside the image. The body starts at 33 + 24 = 57, with the leading count 4 bytes in. A block
// count that is too high still yields the three real blocks. A bad name length in "B", or a bad
// skin length after "A", leaves only "A".
const TCut_Case Cut_Cases[] = {
  {"Shorter_Than_The_User_Data_Size", [] { return std::vector<std::uint8_t>(16, 0); }, 0},
  {"User_Data_Size_That_Would_Wrap", [] { return Patched(Three_Blocks(), 13, 0xFFFFFFF0); }, 0},
  {"Leading_Count_Past_The_End", [] { return Patched(Three_Blocks(), 33 + 24 + 4, 0x40000000); }, 0},
  {"Block_Count_Past_The_End", [] { return Three_Blocks().Block_Count(5).Plain_Expanded(); }, 3},
  {"Block_Count_Of_All_Bits", [] { return Three_Blocks().Block_Count(0xFFFFFFFF).Plain_Expanded(); }, 3},
  {"Name_Length_That_Would_Wrap",
   [] { return Patched(Three_Blocks(), Three_Blocks().Facts().Block_Offsets[1] + 4, 0xFFFFFFFF); }, 1},
  {"Skin_Text_Length_Past_The_End",
   // Skin text length: after the eight bytes, the author, the node reference, class and chunk.
   [] { return Patched(Three_Blocks(), Three_Blocks().Facts().Block_Bytes_Offsets[0] + 8 + 4 + 4 + 8, 0xFFFFFFF8); },
   1},
};

class Challenge_Read_Walk_Cut_Short : public testing::TestWithParam<TCut_Case>
{
};

TEST_P(Challenge_Read_Walk_Cut_Short, Keeps_The_Blocks_Found_And_Says_So)
{
  const TFlexible_Byte_Array Image = Stored_Image(GetParam().Plain(), 0x6C);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, 0x6C);
  EXPECT_TRUE(List.Walk_Cut_Short);
  EXPECT_EQ(List.Block_Count(), GetParam().Blocks_Found);
  // The two vectors are parallel, so a block must enter both or neither even when the walk stops
  // within it.
  EXPECT_EQ(List.Block_Last_String_Index.size(), List.Block_Offsets.size());
  // Taken from the undamaged fixture; this works because the damage moves no block that is kept.
  const TOffsets Built = Three_Blocks().Facts().Block_Offsets;
  EXPECT_EQ(List.Block_Offsets, TOffsets(Built.begin(), Built.begin() + List.Block_Count()));
  // Holds even for the 16 zero bytes, where no string could be read from the image.
  EXPECT_FALSE(List.String_Table.Empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Challenge_Read_Walk_Cut_Short, testing::ValuesIn(Cut_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Every prefix of a small challenge walks to a prefix of the whole walk: the same blocks as far
// as they are whole, each record inside the image, and the flag set whenever a block is missing.
TEST(Challenge_Read_Walk_Truncated, Every_Prefix_Walks_To_A_Consistent_Prefix)
{
  const std::uint8_t Xor_Key = 0x9D;
  // Mixes new names, a repeated one, an author with and without a skin and an index past the
  // table, so that the cuts fall inside each kind of record.
  const TChallenge_Fixture Fixture = TChallenge_Fixture()
                                       .Add_Block("StadiumRoadMain", {0, 1, 2, 3, 4, 5, 6, 7})
                                       .With_Skin(Skin_With_Paths())
                                       .Add_Block("StadiumRoadMain")
                                       .With_Author()
                                       .Add_Block("StadiumCircuitBase")
                                       .With_Skin()
                                       .Add_Block(TFixture_String::Back_Reference(300));
  const std::vector<std::uint8_t> Plain = Fixture.Plain_Expanded();
  const TTMF_Challenge_Block_Address_List Whole = Gbx_Read_Block_Address_List(Stored_Image(Plain, Xor_Key), Xor_Key);
  ASSERT_EQ(Whole.Block_Count(), 4u);

  // The end is included, so the last round walks the whole image.
  for (std::uint32_t Length = 0; Length <= Plain.size(); ++Length)
  {
    SCOPED_TRACE(testing::Message() << "length " << Length);
    const TFlexible_Byte_Array Image =
      Stored_Image(std::vector<std::uint8_t>(Plain.begin(), Plain.begin() + Length), Xor_Key);
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);

    const std::uint32_t Count = List.Block_Count();
    // An assertion that stops the test, because the iterators below are moved by Count and must
    // stay inside the whole walk's vectors.
    ASSERT_LE(Count, Whole.Block_Count());
    ASSERT_EQ(List.Block_Last_String_Index.size(), Count);
    EXPECT_EQ(List.Block_Offsets, TOffsets(Whole.Block_Offsets.begin(), Whole.Block_Offsets.begin() + Count));
    EXPECT_EQ(List.Block_Last_String_Index,
              TOffsets(Whole.Block_Last_String_Index.begin(), Whole.Block_Last_String_Index.begin() + Count));
    ASSERT_LE(List.String_Table.Count(), Whole.String_Table.Count());
    const TStrings Whole_Texts = Whole.String_Table.Texts();
    EXPECT_EQ(List.String_Table.Texts(),
              TStrings(Whole_Texts.begin(), Whole_Texts.begin() + static_cast<long>(List.String_Table.Count())));
    // Nothing is claimed for a full count: a cut after the last block loses no block.
    if (Count < Whole.Block_Count())
    {
      EXPECT_TRUE(List.Walk_Cut_Short);
    }
    if (Count > 0)
    {
      // The last block found is the one nearest the cut, so it is the one to check against the
      // image's end.
      std::uint32_t Cursor = List.Block_Offsets[Count - 1];
      const TGbx_Indexed_String Name = Gbx_Read_Indexed_String(Image, Cursor, true, Xor_Key);
      // Added in 64 bits so that a large cursor cannot wrap and pass.
      EXPECT_LE(std::uint64_t{Cursor} + 8, Image.Length());
      // A new string takes 4 bytes of index and flags, 4 of length and its text: "StadiumRoadMain"
      // takes 8 + 15 = 23. A back-reference takes 4 and has no text.
      EXPECT_EQ(Name.Text.size() + (Name.Index == 0 ? 8u : 4u), Cursor - List.Block_Offsets[Count - 1]);
    }
  }
}
}
