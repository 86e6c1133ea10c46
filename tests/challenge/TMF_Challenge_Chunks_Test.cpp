/*
 * Checks that the chunk reader finds the parts of a challenge in an expanded image, with the right
 * offsets and values, and gives a reason for a part it cannot find. An image comes either from a
 * real map or from a fixture that can tell where it wrote its chunks. The block walk runs over the
 * image first, and its list goes into the chunk reader together with the same image and key. The
 * damaged cases start from one base map, spoil it and compare the reason for the absence word for
 * word.
 */
#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Map_Checks.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Memory_Tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace
{
// The images are built with this key and read back with it. A different key on either side would
// turn identifiers, sizes and offsets into noise.
constexpr std::uint8_t Xor_Key = 0x5A;

// Reads a stored number straight from the image, past the chunk reader, so a test can prove that a
// reported offset really points at the reported value.
std::uint32_t Plain_Cardinal(const TFlexible_Byte_Array& Image, std::uint32_t Offset)
{
  std::uint32_t Cursor = Offset;
  return Read_Cardinal(Image, Cursor, false, Xor_Key);
}

// Reaches the differing chunk types through pointers to TTMF_Found. EXPECT lets one run name all
// missing parts with their reasons, but the caller then goes on, so a test that relies on a part
// must assert it itself.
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

// Joins two ways of saying that a medal has no time: the header leaves its optional empty, the
// medal chunks hold TMF_No_Time. A present time such as 38030 passes through unchanged.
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
  SKIP_WITHOUT_REAL_MAPS();
  const TFlexible_Byte_Array Image = Real_Map_Expanded_Image(GetParam(), Xor_Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
  Expect_All_Found(Chunks);
  // Expect_All_Found does not stop the test, and much of what follows compares fields of the map
  // chunk, so a missing one ends the test here.
  ASSERT_TRUE(Chunks.Map.Found);

  // The chunks follow one another without a gap up to the map chunk.
  EXPECT_EQ(Chunks.Vehicle.Offset + Chunks.Vehicle.Length, Chunks.Parameters.Offset);
  EXPECT_EQ(Chunks.Parameters.Offset + Chunks.Parameters.Length, Chunks.Checkpoints.Offset);
  EXPECT_EQ(Chunks.Checkpoints.Offset + Chunks.Checkpoints.Length, Chunks.Laps.Offset);
  EXPECT_EQ(Chunks.Laps.Offset + Chunks.Laps.Length, Chunks.Mod.Offset);
  EXPECT_EQ(Chunks.Mod.Offset + Chunks.Mod.Length, Chunks.Play_Mode.Offset);
  EXPECT_EQ(Chunks.Play_Mode.Offset + Chunks.Play_Mode.Length, Chunks.Map.Offset);
  // The size covers a four-byte count and twelve bytes for each checkpoint: two checkpoints give 4
  // + 12 * 2 = 28.
  EXPECT_EQ(Plain_Cardinal(Image, Chunks.Checkpoints.Size_Offset), 4 + 12 * Chunks.Checkpoints.Count);
  EXPECT_EQ(Chunks.Map.Block_Count, List.Block_Count());
  EXPECT_EQ(Plain_Cardinal(Image, Chunks.Password.Offset), TMF_Body_Chunk::Password);
  // Four bytes of CRC and twelve more bytes lie between Crc_Offset and the end of the body, which
  // ties the password chunk to the end as well as to its identifier.
  EXPECT_EQ(Chunks.Password.Crc_Offset + 4 + 12, Chunks.Body_End);

  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  // Without a read description the header's fields would be empty, and the comparisons below would
  // fail for a reason that has nothing to do with the chunks.
  ASSERT_TRUE(Header.Description_Read);
  for (const TTMF_Medal_Times* Medals : {&Chunks.Header_Times.Medals, &Chunks.Parameters.Medals})
  {
    EXPECT_EQ(Medals->Time(TTMF_Medal::Bronze), Stored_Time(Header.Bronze_Time));
    EXPECT_EQ(Medals->Time(TTMF_Medal::Silver), Stored_Time(Header.Silver_Time));
    EXPECT_EQ(Medals->Time(TTMF_Medal::Gold), Stored_Time(Header.Gold_Time));
    EXPECT_EQ(Medals->Time(TTMF_Medal::Author), Stored_Time(Header.Author_Time));
    // Besides the values, the recorded offsets must be right: the four bytes at each one have to
    // give the same time again.
    for (std::size_t Medal = 0; Medal < TMF_Medal_Count; ++Medal)
      EXPECT_EQ(Plain_Cardinal(Image, Medals->Offsets[Medal]), Medals->Times[Medal]);
  }

  for (const TTMF_Identity_Fields* Identity : {&Chunks.Header_Identity.Identity, &Chunks.Map.Identity})
  {
    EXPECT_EQ(Identity->Uid.Text, Header.Uid);
    EXPECT_EQ(Identity->Author.Text, Header.Author);
    EXPECT_EQ(Identity->Environment.Text, List.Environment);
    // The stored name may begin with the three bytes of a UTF-8 byte order mark, which the
    // header's name lacks. They are removed from a copy, because the length check below needs the
    // name as stored, mark included.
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

// Googletest accepts only letters, digits and underscores in a test name, so the map's path has to
// be converted.
INSTANTIATE_TEST_SUITE_P(Maps, Challenge_Chunks_Real_Maps, testing::ValuesIn(Real_Map_Cases()),
                         [](const auto& Info) { return Real_Map_Test_Name(Info.param); });

// Runs the block walk first, since the chunk reader takes its list. Both must see the same image
// and key, or the places in the list would not fit.
TTMF_Challenge_Chunks Read_Chunks(const TFlexible_Byte_Array& Image)
{
  return TMF_Read_Challenge_Chunks(Image, Gbx_Read_Block_Address_List(Image, Xor_Key), Xor_Key);
}

// The base map of the fixture and damage tests. Two of its four blocks are checkpoints, so a
// checkpoint count cannot be mistaken for the block count. The medal times and the hash bytes all
// differ, so that swapped or shifted values show up.
TChallenge_Fixture Checkpoint_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Game_Like()
    .Map_Name("\xEF\xBB\xBF$o$f00Fixture")
    .Map_Size({45, 18, 45})
    .Medal_Times({40000, 30000, 20000, 10000})
    .Password_Hash({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xAB})
    .Add_Block("StadiumRoadMainStartLine", {0, 3, 1, 3})
    .Add_Block("StadiumRoadMainCheckpointUp", {1, 4, 2, 5})
    .With_Skin()
    .Add_Block("StadiumRoadMain", {0, 5, 1, 6})
    .Add_Block("StadiumRoadMainCheckpointUp", {2, 6, 1, 7});
  return Fixture;
}

TEST(Challenge_Chunks_Fixture, Finds_Every_Chunk_Of_A_Game_Like_Map_Where_It_Was_Written)
{
  const TChallenge_Fixture Fixture = Checkpoint_Map();
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  // These offsets were noted by the fixture while it wrote the map, so the expected places do not
  // depend on the reader under test.
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
  const TTMF_Challenge_Chunks Chunks = Read_Chunks(Image);
  Expect_All_Found(Chunks);

  EXPECT_EQ(Chunks.Vehicle.Offset, Facts.Chunk_Offsets.at(0x0304300D));
  EXPECT_EQ(Chunks.Parameters.Offset, Facts.Chunk_Offsets.at(0x03043011));
  EXPECT_EQ(Chunks.Checkpoints.Offset, Facts.Chunk_Offsets.at(0x03043017));
  EXPECT_EQ(Chunks.Laps.Offset, Facts.Chunk_Offsets.at(0x03043018));
  EXPECT_EQ(Chunks.Mod.Offset, Facts.Chunk_Offsets.at(0x03043019));
  EXPECT_EQ(Chunks.Play_Mode.Offset, Facts.Chunk_Offsets.at(0x0304301C));
  EXPECT_EQ(Chunks.Map.Offset, Facts.Chunk_Offsets.at(0x0304301F));
  // The map chunk's length is proved by its neighbour: its end must be exactly where the next
  // chunk was written.
  EXPECT_EQ(Chunks.Map.Offset + Chunks.Map.Length, Facts.Chunk_Offsets.at(0x03043021));
  EXPECT_EQ(Chunks.Password.Offset, Facts.Chunk_Offsets.at(0x03043029));
  EXPECT_TRUE(Chunks.Password.Stepped_To);

  EXPECT_EQ(Chunks.Checkpoints.Count, 2u);
  // Entries are twelve bytes apart, so this is the first number of the second entry: the 6 from
  // the second checkpoint block, {2, 6, 1, 7}.
  EXPECT_EQ(Plain_Cardinal(Image, Chunks.Checkpoints.Entries_Offset + 12), 6u);
  EXPECT_EQ(Chunks.Map.Size, (std::array<std::uint32_t, 3>{45, 18, 45}));
  EXPECT_EQ(Chunks.Map.Block_Count, 4u);
  // The map's copy of the name keeps its byte order mark, the header's copy has none. The reader
  // must hand out both as stored.
  EXPECT_EQ(Chunks.Map.Identity.Name, "\xEF\xBB\xBF$o$f00Fixture");
  EXPECT_EQ(Chunks.Header_Identity.Identity.Name, "$o$f00Fixture");
  EXPECT_EQ(Chunks.Map.Identity.Uid.Text, "FixtureMapUid0000000000000");
  EXPECT_EQ(Chunks.Header_Identity.Identity.Author.Text, "fixture_author");
  EXPECT_EQ(Chunks.Map.Decoration[0].Text, "Day");
  EXPECT_EQ(Chunks.Parameters.Medals.Times, (std::array<std::uint32_t, 4>{40000, 30000, 20000, 10000}));
  EXPECT_EQ(Chunks.Header_Times.Medals.Times, Chunks.Parameters.Medals.Times);
  EXPECT_EQ(Chunks.Password.Hash[15], 0xAB);
  // The CRC depends on the hash and the map's Uid together, so it is worked out again here from
  // both.
  EXPECT_EQ(Chunks.Password.Crc,
            TMF_Password_Crc({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xAB}, "FixtureMapUid0000000000000"));
  // Asserted because index 3 is read next and must lie inside the vector.
  ASSERT_EQ(Chunks.Header_Chunks.size(), 5u);
  EXPECT_TRUE(Chunks.Header_Chunks[3].Flagged);
}

// A map with clips cannot be stepped through, but its password chunk still stands third from the end.
TEST(Challenge_Chunks_Fixture, Finds_The_Password_Chunk_Of_A_Map_With_Clips_Before_The_Body_End)
{
  const TFlexible_Byte_Array Image = Checkpoint_Map().With_Clip().Expanded_Image(Xor_Key);
  const TTMF_Challenge_Chunks Chunks = Read_Chunks(Image);
  Expect_All_Found(Chunks);
  // Found, but not by stepping from chunk to chunk: the place was worked out from the end of the
  // body, which the next check confirms.
  EXPECT_FALSE(Chunks.Password.Stepped_To);
  EXPECT_EQ(Chunks.Password.Crc_Offset + 4 + 12, Chunks.Body_End);
}

// One way to spoil the base map, with the part that must then be absent and the exact reason. It
// stays a plain aggregate so that the table can fill it with braces.
class TDamage
{
public:
  const char* Name;
  // A function rather than a finished image, so the map is built when its test runs and not while
  // the table is set up.
  std::function<TFlexible_Byte_Array()> Image;
  // The lambdas spell out their reference return type. With a deduced type they would return a
  // copy, and the reference passed on by std::function would dangle.
  std::function<const TTMF_Found&(const TTMF_Challenge_Chunks&)> Part;
  const char* Reason;
};

// Applies the damage to the fixture before the image is made, so the fixture writes out the
// spoiled map itself.
TFlexible_Byte_Array Damaged(const std::function<void(TChallenge_Fixture&)>& Damage)
{
  TChallenge_Fixture Fixture = Checkpoint_Map();
  Damage(Fixture);
  return Fixture.Expanded_Image(Xor_Key);
}

// In the first row the chunk has 8 bytes but claims 2 checkpoints, which would need 4 + 12 * 2 =
// 28. The password row with 16 bytes has room for the hash but not for the four-byte CRC. With
// clips, the password chunk is sought from the end of the body, so renaming the last chunk from
// 0x0304302A to 0x0304302B hides it.
const TDamage Damages[] = {
  {"checkpoint_count_past_its_size",
   [] { return Damaged([](TChallenge_Fixture& F) { F.Chunk_Data(0x03043017, Join({Cardinal_Bytes(2), Cardinal_Bytes(1)})); }); },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Checkpoints; },
   "chunk 0x03043017's size 8 does not hold 2 checkpoints"},
  {"checkpoint_chunk_empty", [] { return Damaged([](TChallenge_Fixture& F) { F.Chunk_Data(0x03043017, {}); }); },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Checkpoints; },
   "chunk 0x03043017 holds no checkpoint count"},
  {"checkpoint_identifier_wrong",
   [] { return Damaged([](TChallenge_Fixture& F) { F.Chunk_Identifier(0x03043017, 0x03043016); }); },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Checkpoints; },
   "the walk's place of chunk 0x03043017 holds 0x03043016"},
  {"parameters_identifier_wrong",
   [] { return Damaged([](TChallenge_Fixture& F) { F.Chunk_Identifier(0x03043011, 0x03043012); }); },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Parameters; },
   "the walk's place of chunk 0x03043011 holds 0x03043012"},
  {"map_identifier_wrong",
   [] { return Damaged([](TChallenge_Fixture& F) { F.Chunk_Identifier(0x0304301F, 0); }); },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Map; },
   "the walk's place of chunk 0x0304301F holds 0x00000000"},
  {"password_of_16_bytes",
   [] { return Damaged([](TChallenge_Fixture& F) { F.Chunk_Data(0x03043029, std::vector<std::uint8_t>(16)); }); },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Password; },
   "chunk 0x03043029 holds 16 bytes, not 20"},
  {"password_missing",
   [] { return Damaged([](TChallenge_Fixture& F) { F.Chunk_Identifier(0x03043029, 0x03043027); }); },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Password; },
   "the body holds no chunk 0x03043029"},
  {"clips_and_an_unknown_last_chunk",
   [] { return Damaged([](TChallenge_Fixture& F) { F.With_Clip().Chunk_Identifier(0x0304302A, 0x0304302B); }); },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Password; },
   "the map holds MediaTracker clips, which are not read, and the body does not end with chunk 0x03043029"},
  {"header_times_missing",
   [] {
     return Damaged([](TChallenge_Fixture& F) {
       // Only the header's user data is replaced, built from the map's own XML, so the body stays
       // as it was.
       F.User_Data(THeader_Fixture::Game_Like(F.Header_Xml()).Without(0x03043002).User_Data());
     });
   },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Header_Times; },
   "no header chunk 0x03043002"},
  {"header_times_of_another_version",
   [] {
     return Damaged([](TChallenge_Fixture& F) {
       std::vector<std::uint8_t> Times = Times_Chunk_Data(F.Header_Xml());
       // The chunk's first byte is its version; the rest of the data stays valid.
       Times[0] = 10;
       F.User_Data(THeader_Fixture::Game_Like(F.Header_Xml()).Replace(0x03043002, Times).User_Data());
     });
   },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Header_Times; },
   "header chunk 0x03043002 is version 10, not 11"},
  {"header_identity_cut_off",
   [] {
     return Damaged([](TChallenge_Fixture& F) {
       // Five bytes remain, so the chunk is listed and lies inside the user data, but ends before
       // the identity's fields do.
       F.User_Data(THeader_Fixture::Game_Like(F.Header_Xml()).Replace(0x03043003, {5, 3, 0, 0, 0}).User_Data());
     });
   },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Header_Identity; },
   "the identity runs past the end of header chunk 0x03043003"},
  {"image_ends_in_the_map_chunk",
   [] {
     const TChallenge_Fixture Fixture = Checkpoint_Map();
     TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
     // This cut is made in the finished image, so it cannot go through Damaged. Twenty bytes of
     // the map chunk remain, and the chunks before it stay whole.
     Image.Set_Length(Fixture.Facts().Chunk_Offsets.at(0x0304301F) + 20);
     return Image;
   },
   [](const TTMF_Challenge_Chunks& C) -> const TTMF_Found& { return C.Map; },
   "the image ends inside chunk 0x0304301F"},
};

class Challenge_Chunks_Damaged : public testing::TestWithParam<TDamage>
{
};

// The damaged part is absent with its reason; every other chunk of the map is still found.
TEST_P(Challenge_Chunks_Damaged, Says_Why_The_Part_Is_Absent)
{
  const TTMF_Challenge_Chunks Chunks = Read_Chunks(GetParam().Image());
  // Part refers into Chunks, so Chunks has to be a named variable that outlives it.
  const TTMF_Found& Part = GetParam().Part(Chunks);
  EXPECT_FALSE(Part.Found);
  EXPECT_EQ(Part.Absent_Reason, GetParam().Reason);
  // No row damages these two, and they stand before and after the checkpoint chunk, so they show
  // that one bad chunk does not stop the reading of its neighbours.
  EXPECT_TRUE(Chunks.Vehicle.Found) << Chunks.Vehicle.Absent_Reason;
  EXPECT_TRUE(Chunks.Laps.Found) << Chunks.Laps.Absent_Reason;
}

INSTANTIATE_TEST_SUITE_P(Damages, Challenge_Chunks_Damaged, testing::ValuesIn(Damages),
                         [](const auto& Info) { return std::string(Info.param.Name); });
}
