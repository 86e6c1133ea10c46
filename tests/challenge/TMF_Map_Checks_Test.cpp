/*
 * Tests the checks that find problems in an expanded map image, and the mending that repairs some
 * of them. Check walks the block list anew from the image it gets, and Lines joins the problems
 * into one text, so most expectations are plain string compares. Each entry of Planted alters a
 * fresh Clean_Map; the parameterized test then checks, mends and checks again. Real maps run
 * through the same Check, and the password CRC is tested by itself against fixed values.
 */
#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Header_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "challenge/TMF_Map_Checks.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr std::uint8_t Xor_Key = 0x21;

// The list is walked on every call because a mend can change the image's length, after which
// offsets walked earlier may no longer fit.
std::vector<TTMF_Map_Problem> Check(const TFlexible_Byte_Array& Image)
{
  return TMF_Check_Map(Image, Gbx_Read_Block_Address_List(Image, Xor_Key), Xor_Key);
}

std::string Lines(const std::vector<TTMF_Map_Problem>& Problems)
{
  std::string Text;
  for (const TTMF_Map_Problem& Problem : Problems)
    Text += std::string(TMF_Check_Code_Name(Problem.Code)) + ": " + Problem.Text + "\n";
  return Text;
}

class Map_Checks_Real_Maps : public testing::TestWithParam<std::string>
{
};

// Every map the game saved is clean, but for the maps never driven through.
TEST_P(Map_Checks_Real_Maps, Find_Nothing_But_A_Missing_Author_Time)
{
  SKIP_WITHOUT_REAL_MAPS();
  const TFlexible_Byte_Array Image = Real_Map_Expanded_Image(GetParam(), Xor_Key);
  const std::vector<TTMF_Map_Problem> Problems = Check(Image);
  if (!TMF_Read_Challenge_Header(Image, Xor_Key).Author_Time)
  {
    // The size is asserted before Problems[0] is read, since indexing an empty vector is
    // undefined.
    ASSERT_EQ(Problems.size(), 1u) << Lines(Problems);
    EXPECT_EQ(Problems[0].Code, TTMF_Check_Code::No_Author_Time);
    EXPECT_EQ(Lines(Problems), "no-author-time: the map holds no author time: it was never driven through\n");
  }
  else
    EXPECT_TRUE(Problems.empty()) << Lines(Problems);
}

INSTANTIATE_TEST_SUITE_P(Maps, Map_Checks_Real_Maps, testing::ValuesIn(Real_Map_Cases()),
                         [](const auto& Info) { return Real_Map_Test_Name(Info.param); });

// The planted cases count on these blocks. Numbers start at 0, so the checkpoints are blocks 1 and
// 3; the bytes are direction, X, Z, Y, so {2, 6, 1, 7} must appear in the checkpoint list as X 6,
// Z 1, Y 7. The name starts with a byte order mark, which the expected text of xml_name_differs
// does not show.
TChallenge_Fixture Clean_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Game_Like()
    .Map_Name("\xEF\xBB\xBF$o$f00Clean")
    .Password_Hash({0xF0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
    .Add_Block("StadiumRoadMainStartLine", {0, 3, 1, 3})
    .Add_Block("StadiumRoadMainCheckpointUp", {1, 4, 2, 5})
    .Add_Block("StadiumRoadMain", {0, 5, 1, 31})
    .Add_Block("StadiumRoadMainCheckpointUp", {2, 6, 1, 7})
    .Add_Block("StadiumRoadMainFinishLine", {2, 31, 31, 7});
  return Fixture;
}

TEST(Map_Checks_Fixture, Find_Nothing_In_A_Clean_Map)
{
  EXPECT_EQ(Lines(Check(Clean_Map().Expanded_Image(Xor_Key))), "");
  // The add-on's record lies outside any map, and is no block.
  EXPECT_EQ(Lines(Check(Clean_Map().Add_Block("Made with an add-on", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
                          .Expanded_Image(Xor_Key))),
            "");
}

// Plant alters the fixture before its image is built. Expected is compared with the start of the
// found text, which lets crc_wrong end at "give 0x" and leave the computed CRC open. Mendable must
// hold for every problem the entry causes.
class TPlanted
{
public:
  const char* Name;
  std::function<void(TChallenge_Fixture&)> Plant;
  std::string Expected; // the lines of every problem found
  bool Mendable = false;
};

// The header of the fixture's identity and times, one piece of its XML alone changed.
void Header_With(TChallenge_Fixture& Fixture, const std::function<void(THeader_Fixture_Xml&)>& Change)
{
  // Chunk 0x03043005 gets the changed XML while the other header chunks keep the fixture's own
  // values. With Gold set to "25000" the XML alone says 0:25.00, against 0:25.87 in the two binary
  // chunks.
  THeader_Fixture_Xml Xml = Fixture.Header_Xml();
  Change(Xml);
  Fixture.User_Data(
    THeader_Fixture::Game_Like(Fixture.Header_Xml()).Replace(0x03043005, Description_Chunk_Data(Xml.Text())).User_Data());
}

// Checkpoint entries are X, Z, Y and count from 0: {6, 1, 8} is entry 1 and differs from block 3
// in Y alone. Medal times are milliseconds with silver second, gold third and author last, and
// 0xFFFFFFFF means no time; {40000, 30000, 35000, 20000} therefore puts silver at 0:30.00 ahead of
// gold at 0:35.00. A readable checkpoint list with wrong entries is mendable, an unreadable one is
// not.
const TPlanted Planted[] = {
  {"stale_checkpoint",
   [](TChallenge_Fixture& F) { F.Checkpoint_List({{4, 2, 5}, {6, 1, 8}}); },
   "checkpoint-list: entry 1 of the checkpoint list is X 6, Z 1, Y 8 where the blocks give block 3 "
   "(StadiumRoadMainCheckpointUp) at X 6, Z 1, Y 7\n",
   true},
  {"checkpoint_missing",
   [](TChallenge_Fixture& F) { F.Checkpoint_List({{4, 2, 5}}); },
   "checkpoint-list: the checkpoint list holds 1 entries where the blocks give 2: entry 1 should be block 3 "
   "(StadiumRoadMainCheckpointUp) at X 6, Z 1, Y 7\n",
   true},
  {"checkpoint_too_many",
   [](TChallenge_Fixture& F) { F.Checkpoint_List({{4, 2, 5}, {6, 1, 7}, {0, 0, 0}}); },
   "checkpoint-list: the checkpoint list holds 3 entries where the blocks give 2: entry 2 (X 0, Z 0, Y 0) has no "
   "checkpoint block\n",
   true},
  {"checkpoint_list_damaged",
   [](TChallenge_Fixture& F) { F.Chunk_Data(0x03043017, Cardinal_Bytes(5)); },
   "checkpoint-list: the checkpoint list cannot be read: chunk 0x03043017's size 4 does not hold 5 checkpoints\n"},
  {"outside_the_map",
   [](TChallenge_Fixture& F) { F.Map_Size({32, 3, 32}).Add_Block("StadiumRoadMain", {0, 32, 1, 0}); },
   "outside-map: block 4 (StadiumRoadMainFinishLine) at X 31, Z 31, Y 7 lies outside the map's size X 32, Z 3, Y 32\n"
   "outside-map: block 5 (StadiumRoadMain) at X 32, Z 1, Y 0 lies outside the map's size X 32, Z 3, Y 32\n"},
  {"gold_slower_than_silver",
   [](TChallenge_Fixture& F) { F.Medal_Times({40000, 30000, 35000, 20000}); },
   "medal-order: the silver time 0:30.00 is faster than the gold time 0:35.00\n"},
  {"author_slower_than_every_medal",
   [](TChallenge_Fixture& F) { F.Medal_Times({40000, 30000, 25000, 50000}); },
   "medal-order: the gold time 0:25.00 is faster than the author time 0:50.00\n"},
  {"no_silver_time",
   [](TChallenge_Fixture& F) { F.Medal_Times({40000, 0xFFFFFFFF, 25000, 20000}); },
   "medal-order: the map holds no silver time\n"},
  {"no_author_time",
   [](TChallenge_Fixture& F) { F.Medal_Times({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}); },
   "no-author-time: the map holds no author time: it was never driven through\n"},
  {"xml_gold_differs",
   [](TChallenge_Fixture& F) { Header_With(F, [](THeader_Fixture_Xml& Xml) { Xml.Gold = "25000"; }); },
   "times-mismatch: the gold time is 0:25.87 in header chunk 0x03043002, 0:25.00 in the header's XML and 0:25.87 "
   "in body chunk 0x03043011\n"},
  {"body_times_damaged",
   [](TChallenge_Fixture& F) { F.Chunk_Identifier(0x03043011, 0x03043010); },
   "times-mismatch: the medal times of body chunk 0x03043011 cannot be read: the walk's place of chunk 0x03043011 "
   "holds 0x03043010\n"},
  {"xml_name_differs",
   [](TChallenge_Fixture& F) { Header_With(F, [](THeader_Fixture_Xml& Xml) { Xml.Name = "Other"; }); },
   "identity-mismatch: the name is \"$o$f00Clean\" in header chunk 0x03043003, \"Other\" in the header's XML and "
   "\"$o$f00Clean\" in body chunk 0x0304301F\n"},
  {"body_author_differs",
   [](TChallenge_Fixture& F) {
     // The header is built from the identity as it stands before Map_Author changes it, so just
     // the body says "someone_else".
     F.User_Data(THeader_Fixture::Game_Like(F.Header_Xml()).User_Data()).Map_Author("someone_else");
   },
   "identity-mismatch: the author is \"fixture_author\" in header chunk 0x03043003, \"fixture_author\" in the "
   "header's XML and \"someone_else\" in body chunk 0x0304301F\n"},
  {"header_uid_differs",
   [](TChallenge_Fixture& F) {
     const THeader_Fixture_Xml Xml = F.Header_Xml();
     // The reverse of Header_With: the identity chunk takes the other UID while the XML is built
     // from the unchanged values.
     THeader_Fixture_Xml Other = Xml;
     Other.Uid = "OtherUid";
     F.User_Data(THeader_Fixture::Game_Like(Xml).Replace(0x03043003, Identity_Chunk_Data(Other)).User_Data());
   },
   "identity-mismatch: the UID is \"OtherUid\" in header chunk 0x03043003, \"FixtureMapUid0000000000000\" in the "
   "header's XML and \"FixtureMapUid0000000000000\" in body chunk 0x0304301F\n"},
  {"crc_wrong",
   [](TChallenge_Fixture& F) { F.Password_Crc(0x12345678); },
   "crc: the CRC of chunk 0x03043029 is 0x12345678 where its hash and the UID give 0x",
   true},
  {"password_chunk_cut",
   [](TChallenge_Fixture& F) { F.Chunk_Data(0x03043029, std::vector<std::uint8_t>(16)); },
   "crc: the password chunk 0x03043029 cannot be read: chunk 0x03043029 holds 16 bytes, not 20\n"},
};

class Map_Checks_Planted : public testing::TestWithParam<TPlanted>
{
};

// Each planted problem is found alone, in its words; --fix mends exactly the mendable ones, after
// which nothing is left, and leaves the others as they are.
TEST_P(Map_Checks_Planted, Are_Found_In_Their_Words_And_Mended_When_They_Can_Be)
{
  TChallenge_Fixture Fixture = Clean_Map();
  GetParam().Plant(Fixture);
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  const std::vector<TTMF_Map_Problem> Problems = Check(Image);
  const std::string Found = Lines(Problems);
  EXPECT_EQ(Found.substr(0, GetParam().Expected.size()), GetParam().Expected) << Found;
  for (const TTMF_Map_Problem& Problem : Problems)
    EXPECT_EQ(Problem.Mendable, GetParam().Mendable);

  // Copied before the mend, which edits Image in place; both branches below measure against it.
  const TFlexible_Byte_Array Before = Image;
  const TTMF_Mend_Outcome Mended = TMF_Mend_Map(Image, Gbx_Read_Block_Address_List(Image, Xor_Key), Xor_Key);
  if (GetParam().Mendable)
  {
    EXPECT_EQ(Lines(Mended.Mended), Found);
    EXPECT_EQ(Lines(Check(Image)), "");
    // Signed, because a mend can also shrink the image: checkpoint_too_many loses an entry.
    EXPECT_EQ(static_cast<std::int64_t>(Image.Length()) - Before.Length(), Mended.Length_Change);
  }
  else
  {
    EXPECT_FALSE(Mended.Changed());
    EXPECT_EQ(Image, Before);
  }
}

INSTANTIATE_TEST_SUITE_P(Planted, Map_Checks_Planted, testing::ValuesIn(Planted),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Both mendable problems at once: the CRC is written where it stands before the list moves it.
TEST(Map_Checks_Fixture, Mend_A_Resized_List_And_The_Crc_Together)
{
  TChallenge_Fixture Fixture = Clean_Map();
  Fixture.Checkpoint_List({}).Password_Crc(0);
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  ASSERT_EQ(Check(Image).size(), 2u);
  const TTMF_Mend_Outcome Mended = TMF_Mend_Map(Image, Gbx_Read_Block_Address_List(Image, Xor_Key), Xor_Key);
  ASSERT_EQ(Mended.Mended.size(), 2u);
  EXPECT_EQ(Mended.Mended[0].Code, TTMF_Check_Code::Checkpoint_List);
  EXPECT_EQ(Mended.Mended[1].Code, TTMF_Check_Code::Crc);
  // Two missing entries of 12 bytes each make 24; the CRC is overwritten where it stands and adds
  // nothing.
  EXPECT_EQ(Mended.Length_Change, 24);
  EXPECT_EQ(Lines(Check(Image)), "");
  // Equality with a freshly built Clean_Map shows that the CRC still sits in its own place after
  // the list has grown.
  EXPECT_EQ(Image, Clean_Map().Expanded_Image(Xor_Key));
}

TEST(Map_Checks, Password_Crc_Follows_The_Game)
{
  // zlib's CRC-32 of "0x" + 32 zeros + "???", and of "0x01" + 28 zeros + "AB???Uid": the last hash byte first.
  EXPECT_EQ(TMF_Password_Crc({}, ""), 0x931B6B6Bu);
  // Byte 15 is written first as "01", bytes 14 to 1 give the 28 zeros and byte 0 comes last as
  // "AB". Two different end bytes pin the direction, which a hash of equal bytes cannot do.
  std::array<std::uint8_t, 16> Hash{};
  Hash[0] = 0xAB;
  Hash[15] = 0x01;
  EXPECT_EQ(TMF_Password_Crc(Hash, "Uid"), 0xB8C55827u);
}
}
