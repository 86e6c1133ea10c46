/*
 * Checks how a challenge's header is read: its chunk table, the XML description, the thumbnail and
 * the comments, along with the helpers for times and UTF-8 text. Most tests build plain file bytes
 * with a header fixture, spoil them if need be and pass them through Read, which stores them under
 * the key and runs the reader. Damage must show up as a list of problems in a fixed order, while
 * the parts that are still whole are read as usual. Real maps, where present, are read both from
 * the file and from the expanded image.
 */
#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Header_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Formatted_Text.h"
#include "gbx/Gbx_Lzo_Expand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using TKind = TTMF_Header_Problem_Kind;

constexpr std::uint32_t Description_Id = 0x03043005;
constexpr std::uint32_t Thumbnail_Id = 0x03043007;
// Read stores the bytes with this key and passes the same one to the reader; the two must match.
constexpr std::uint8_t Xor_Key = 0x6D;

// Takes the bytes as they would stand in a file. Nothing is expanded here, so a test can spoil or
// cut a file at a known offset and read it directly.
TTMF_Challenge_Header Read(const std::vector<std::uint8_t>& Plain_File)
{
  return TMF_Read_Challenge_Header(Stored_Image(Plain_File, Xor_Key), Xor_Key);
}

// Keeps order and repeats, so comparing with a list also checks the order in which problems are
// reported.
std::vector<TKind> Kinds(const TTMF_Challenge_Header& Header)
{
  std::vector<TKind> Found;
  for (const TTMF_Header_Problem& Problem : Header.Problems)
    Found.push_back(Problem.Kind);
  return Found;
}

// Serves both as the expected wording in tests and as the explanation printed when a test fails.
std::vector<std::string> Texts(const TTMF_Challenge_Header& Header)
{
  std::vector<std::string> Found;
  for (const TTMF_Header_Problem& Problem : Header.Problems)
    Found.push_back(Problem.Text);
  return Found;
}

// The numbers must have no value at all. Comparing them with 0 would not do, since 0 is a real
// value: the game-like header has 0 laps.
bool Description_Fields_Empty(const TTMF_Challenge_Header& Header)
{
  return Header.Uid.empty() && Header.Name.empty() && Header.Author.empty() && Header.Environment.empty() &&
         Header.Mood.empty() && Header.Type.empty() && !Header.Laps && !Header.Price && !Header.Bronze_Time &&
         !Header.Silver_Time && !Header.Gold_Time && !Header.Author_Time && !Header.Author_Score;
}

TEST(Challenge_Header, Reads_Every_Field_Of_A_Game_Like_Header)
{
  THeader_Fixture_Xml Xml;
  // The name holds &, < and >, which have a meaning of their own in XML, so it must come back from
  // the description unchanged.
  Xml.Name = "$o$f00Fixture & <Co> $fffMap";
  const THeader_Fixture Fixture = THeader_Fixture::Game_Like(Xml, Fixture_Jpeg_Bytes(), "Drive $f00fast");
  const std::vector<std::uint8_t> File = Fixture.Plain_File();
  const TTMF_Challenge_Header Header = Read(File);

  EXPECT_TRUE(Header.Problems.empty()) << testing::PrintToString(Texts(Header));
  ASSERT_TRUE(Header.Description_Read);
  EXPECT_EQ(Header.Uid, "FixtureUid0000000000000000a");
  EXPECT_EQ(Header.Name, "$o$f00Fixture & <Co> $fffMap");
  EXPECT_EQ(Header.Author, "fixture_author");
  EXPECT_EQ(Header.Environment, "Stadium");
  EXPECT_EQ(Header.Mood, "Sunset");
  EXPECT_EQ(Header.Type, "Race");
  EXPECT_EQ(Header.Laps, 0u);
  EXPECT_EQ(Header.Price, 1662u);
  EXPECT_EQ(Header.Bronze_Time, 38030u);
  EXPECT_EQ(Header.Silver_Time, 29190u);
  EXPECT_EQ(Header.Gold_Time, 25870u);
  EXPECT_EQ(Header.Author_Time, 24540u);
  EXPECT_EQ(Header.Author_Score, 32u);
  EXPECT_EQ(Header.Thumbnail_Jpeg, Fixture_Jpeg_Bytes());
  // The thumbnail chunk starts with two four-byte numbers, the second being the JPEG's length, and
  // a tag of 15 bytes. The picture therefore begins 23 bytes into the chunk's data.
  const std::uint32_t Jpeg_Offset = Fixture.Data_Offset(Thumbnail_Id) + 8 + 15;
  EXPECT_EQ(Header.Thumbnail_Offset, Jpeg_Offset);
  EXPECT_TRUE(Header.Comments_Read);
  EXPECT_EQ(Header.Comments, "Drive $f00fast");

  const std::vector<std::uint32_t> Identifiers{0x03043002, 0x03043003, 0x03043004, Description_Id, Thumbnail_Id};
  // Stops the test before the loop could index past the end of a shorter table.
  ASSERT_EQ(Header.Chunks.size(), Identifiers.size());
  for (std::size_t I = 0; I < Identifiers.size(); ++I)
  {
    SCOPED_TRACE(I);
    const TTMF_Header_Chunk_Entry& Entry = Header.Chunks[I];
    EXPECT_EQ(Entry.Identifier, Identifiers[I]);
    EXPECT_TRUE(Entry.Inside);
    EXPECT_EQ(Entry.Data_Offset, Fixture.Data_Offset(Identifiers[I]));
    // The game flags the description and the thumbnail only; the flag is never part of a size.
    EXPECT_EQ(Entry.Flagged, I >= 3);
    EXPECT_LT(Entry.Size, 0x80000000u);
  }
  // The chunk holds a four-byte length ahead of the XML text, and its size counts both.
  EXPECT_EQ(Header.Chunks[3].Size, 4 + Xml.Text().size());
  // Compares addresses: Find_Chunk must point into the header's own table, not at a copy.
  EXPECT_EQ(Header.Find_Chunk(Thumbnail_Id), &Header.Chunks[4]);
}

// The header is read the same from a whole challenge's expanded image, whose body follows it.
TEST(Challenge_Header, Reads_The_Header_Of_A_Whole_Challenge_Without_Disturbing_The_Walk)
{
  const TChallenge_Fixture Challenge =
    TChallenge_Fixture().User_Data(THeader_Fixture::Game_Like().User_Data()).Add_Block("StadiumRoadMain");
  const TFlexible_Byte_Array Image = Challenge.Expanded_Image(Xor_Key);
  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  EXPECT_TRUE(Header.Problems.empty()) << testing::PrintToString(Texts(Header));
  EXPECT_EQ(Header.Name, "$o$f00Fixture $fffMap");
  // The body moves with the length of the user data in front of it, so the walk must still find
  // the blocks where the fixture wrote them.
  EXPECT_EQ(Gbx_Read_Block_Address_List(Image, Xor_Key).Block_Offsets, Challenge.Facts().Block_Offsets);
}

// One file and what must come of it. The three flags default to true, so a row spells them out, in
// the order description, thumbnail, comments, only as far as the last one that is false.
class THeader_Case
{
public:
  const char* Name;
  std::function<std::vector<std::uint8_t>()> File;
  // Compared in order, so a row lists its problems in the order in which the reader reports them.
  std::vector<TKind> Problems;
  bool Description = true;
  bool Thumbnail = true;
  bool Comments = true;
};

// Changes the XML's values before the header is built from them, so the damage lies in a value and
// not in a length or size.
THeader_Fixture Game_Like_With(const std::function<void(THeader_Fixture_Xml&)>& Change)
{
  THeader_Fixture_Xml Xml;
  Change(Xml);
  return THeader_Fixture::Game_Like(Xml);
}

// Being a named function without parameters, it can also stand directly in the table as a row's
// File.
std::vector<std::uint8_t> Game_Like_File()
{
  return THeader_Fixture::Game_Like().Plain_File();
}

// Works on its own copy, so the caller's bytes stay whole. Length must not exceed the current
// size, or resize would append zeros instead of cutting.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> Bytes, std::size_t Length)
{
  Bytes.resize(Length);
  return Bytes;
}

// Chunks lie one after another, so a wrong size also moves the chunks behind it. A description
// size of 10 leaves 6 bytes after the length field, too few for the XML, and the thumbnail is then
// looked for inside the XML text and is malformed. A size of 0x7FFFFFFF pushes both chunks past
// the user data.
const std::vector<THeader_Case> Header_Cases{
  {"every_field", Game_Like_File, {}},
  {"size_flags_clear",
   [] {
     // The last argument leaves the flag in the size unset. The flag must make no difference to
     // whether a chunk is read.
     return THeader_Fixture()
       .Chunk(Description_Id, Description_Chunk_Data(THeader_Fixture_Xml().Text()), false)
       .Chunk(Thumbnail_Id, Thumbnail_Chunk_Data(Fixture_Jpeg_Bytes(), "c"), false)
       .Plain_File();
   },
   {}},
  {"no_description_chunk", [] { return THeader_Fixture::Game_Like().Without(Description_Id).Plain_File(); },
   {TKind::Description_Missing}, false},
  {"no_thumbnail_chunk", [] { return THeader_Fixture::Game_Like().Without(Thumbnail_Id).Plain_File(); },
   {TKind::Thumbnail_Missing}, true, false, false},
  {"no_chunks", [] { return THeader_Fixture().Plain_File(); },
   {TKind::Description_Missing, TKind::Thumbnail_Missing}, false, false, false},
  {"no_user_data", [] { return Literal_Run_File_Bytes({}); }, {TKind::Chunk_Table_Cut_Off}, false, false, false},
  {"not_a_challenge",
   [] {
     std::vector<std::uint8_t> File = Game_Like_File();
     // The class identifier stands low byte first in bytes 9 to 12, as 00 30 04 03, so byte 11
     // turns 0x03043000 into another class.
     File[11] = 0x09;  // class 0x03093000
     return File;
   },
   {TKind::Not_Challenge}, false, false, false},
  {"file_ends_in_the_user_data_size", [] { return Cut(Game_Like_File(), 15); }, {TKind::Chunk_Table_Cut_Off},
   false, false, false},
  {"chunk_count_lies", [] { return THeader_Fixture::Game_Like().Declared_Count(1000).Plain_File(); },
   {TKind::Chunk_Table_Cut_Off}, false, false, false},
  {"description_size_runs_past_the_user_data",
   [] { return THeader_Fixture::Game_Like().Declared_Size(Description_Id, 0x7FFFFFFF).Plain_File(); },
   {TKind::Description_Cut_Off, TKind::Thumbnail_Cut_Off}, false, false, false},
  {"thumbnail_size_runs_past_the_user_data",
   [] { return THeader_Fixture::Game_Like().Declared_Size(Thumbnail_Id, 70000).Plain_File(); },
   {TKind::Thumbnail_Cut_Off}, true, false, false},
  {"description_size_too_small",
   [] { return THeader_Fixture::Game_Like().Declared_Size(Description_Id, 10).Plain_File(); },
   {TKind::Description_Length_Past_Chunk, TKind::Thumbnail_Malformed}, false, false, false},
  {"xml_length_lies",
   [] {
     // The chunk's own size is right and just the length inside it is wrong, so the description is
     // lost but the thumbnail behind it is still found.
     return THeader_Fixture::Game_Like()
       .Replace(Description_Id, Join({Cardinal_Bytes(5000), Text_Bytes(THeader_Fixture_Xml().Text())}))
       .Plain_File();
   },
   {TKind::Description_Length_Past_Chunk}, false},
  {"user_data_size_short_of_the_thumbnail",
   [] {
     // All bytes are still in the file, but the declared size ends 20 bytes early. The reader must
     // keep to that bound, and just the last chunk crosses it.
     const std::uint32_t Real = static_cast<std::uint32_t>(THeader_Fixture::Game_Like().User_Data().size());
     return THeader_Fixture::Game_Like().Declared_User_Data_Size(Real - 20).Plain_File();
   },
   {TKind::Thumbnail_Cut_Off}, true, false, false},
  {"file_cut_in_the_thumbnail",
   [] {
     // Here the file ends before the declared user data does, which is a problem of its own and
     // comes first in the list. The description lies before the cut and is still read.
     const THeader_Fixture Fixture = THeader_Fixture::Game_Like();
     return Cut(Fixture.Plain_File(), Fixture.Data_Offset(Thumbnail_Id) + 30);
   },
   {TKind::User_Data_Past_Image, TKind::Thumbnail_Cut_Off}, true, false, false},
  {"file_cut_in_the_description",
   [] {
     // The thumbnail lies behind the description, so a cut here costs both.
     const THeader_Fixture Fixture = THeader_Fixture::Game_Like();
     return Cut(Fixture.Plain_File(), Fixture.Data_Offset(Description_Id) + 30);
   },
   {TKind::User_Data_Past_Image, TKind::Description_Cut_Off, TKind::Thumbnail_Cut_Off}, false, false, false},
  {"xml_broken",
   [] {
     // The ident element is not closed, so this is not well-formed XML. The row
     // xml_root_not_header, by contrast, parses well and fails on its root's name.
     return THeader_Fixture::Game_Like()
       .Replace(Description_Id, Description_Chunk_Data("<header><ident name=\"A\"></header>"))
       .Plain_File();
   },
   {TKind::Description_Not_Xml}, false},
  {"xml_empty",
   [] { return THeader_Fixture::Game_Like().Replace(Description_Id, Description_Chunk_Data("")).Plain_File(); },
   {TKind::Description_Not_Xml}, false},
  {"xml_root_not_header",
   [] {
     return THeader_Fixture::Game_Like()
       .Replace(Description_Id, Description_Chunk_Data("<track><ident name=\"A\"/></track>"))
       .Plain_File();
   },
   {TKind::Description_Not_Header}, false},
  {"xml_in_latin1", [] { return Game_Like_With([](THeader_Fixture_Xml& Xml) { Xml.Name = "Caf\xE9"; }).Plain_File(); },
   {TKind::Description_Not_Utf8}},
  {"xml_without_times",
   [] {
     std::string Xml = THeader_Fixture_Xml().Text();
     const std::size_t Start = Xml.find("<times");
     // Removes the whole element, including the two characters of its end. With "<times" at 100
     // and the next "/>" at 180, that is 180 + 2 - 100 = 82 characters. Searching from Start keeps
     // the end of an earlier element from being taken. The rest of the description must still be
     // read.
     Xml.erase(Start, Xml.find("/>", Start) + 2 - Start);
     return THeader_Fixture::Game_Like().Replace(Description_Id, Description_Chunk_Data(Xml)).Plain_File();
   },
   {TKind::Description_Element_Missing}},
  {"times_of_minus_one",
   [] {
     return Game_Like_With([](THeader_Fixture_Xml& Xml) {
              // A time or score of -1 is accepted without a problem. The rows below show the
              // limits for other numbers: -5 as a price is refused, and so is 4294967296, which is
              // one more than 32 bits can hold.
              Xml.Bronze = Xml.Silver = Xml.Gold = Xml.Author_Time = Xml.Author_Score = "-1";
            })
       .Plain_File();
   },
   {}},
  {"number_not_a_number",
   [] { return Game_Like_With([](THeader_Fixture_Xml& Xml) { Xml.Gold = "fast"; }).Plain_File(); },
   {TKind::Description_Bad_Number}},
  {"number_negative", [] { return Game_Like_With([](THeader_Fixture_Xml& Xml) { Xml.Price = "-5"; }).Plain_File(); },
   {TKind::Description_Bad_Number}},
  {"number_too_large",
   [] { return Game_Like_With([](THeader_Fixture_Xml& Xml) { Xml.Silver = "4294967296"; }).Plain_File(); },
   {TKind::Description_Bad_Number}},
  {"thumbnail_empty",
   [] { return THeader_Fixture::Game_Like().Replace(Thumbnail_Id, Thumbnail_Chunk_Data({}, "c")).Plain_File(); },
   {TKind::Thumbnail_Empty}, true, false, true},
  {"thumbnail_tag_wrong",
   [] {
     std::vector<std::uint8_t> Data = Thumbnail_Chunk_Data(Fixture_Jpeg_Bytes(), "c");
     // The tag begins after the two four-byte numbers, so this changes its second character and
     // leaves the lengths as they were.
     Data[8 + 1] = 'X';
     return THeader_Fixture::Game_Like().Replace(Thumbnail_Id, Data).Plain_File();
   },
   {TKind::Thumbnail_Malformed}, true, false, false},
  {"thumbnail_chunk_too_short_for_its_tag",
   [] { return THeader_Fixture::Game_Like().Replace(Thumbnail_Id, {1, 0, 0, 0, 4, 0}).Plain_File(); },
   {TKind::Thumbnail_Malformed}, true, false, false},
  {"jpeg_length_lies",
   [] {
     std::vector<std::uint8_t> Data = Thumbnail_Chunk_Data(Fixture_Jpeg_Bytes(), "c");
     // Bytes 4 to 7 hold the JPEG's length, low byte first, so 0x10 in the second of them stands
     // for 0x10 * 256.
     Data[5] = 0x10;  // 4096 more bytes than there are
     return THeader_Fixture::Game_Like().Replace(Thumbnail_Id, Data).Plain_File();
   },
   {TKind::Thumbnail_Malformed}, true, false, false},
  {"comments_length_lies",
   [] {
     std::vector<std::uint8_t> Data = Thumbnail_Chunk_Data(Fixture_Jpeg_Bytes(), "c");
     // Skips the two numbers, the opening tag, the picture, its closing tag of 16 bytes and the
     // comments' tag of 10. A picture of 100 bytes would put the comments' length at 149. The
     // picture comes earlier and must still be read.
     const std::size_t Length_At = 8 + 15 + Fixture_Jpeg_Bytes().size() + 16 + 10;
     Data[Length_At] = 200;
     return THeader_Fixture::Game_Like().Replace(Thumbnail_Id, Data).Plain_File();
   },
   {TKind::Comments_Unreadable}, true, true, false},
  {"comments_tag_missing",
   [] {
     std::vector<std::uint8_t> Data = Thumbnail_Chunk_Data(Fixture_Jpeg_Bytes(), "c");
     // Ends the data right behind the picture's closing tag. The chunk's size is taken from the
     // shortened data, so the chunk is not cut off; it just has no comments.
     Data.resize(8 + 15 + Fixture_Jpeg_Bytes().size() + 16);
     return THeader_Fixture::Game_Like().Replace(Thumbnail_Id, Data).Plain_File();
   },
   {TKind::Comments_Unreadable}, true, true, false},
  {"comments_in_latin1",
   [] {
     // Bytes that are not UTF-8 are reported, yet the comments still count as read, so the row
     // leaves its flags at true.
     return THeader_Fixture::Game_Like()
       .Replace(Thumbnail_Id, Thumbnail_Chunk_Data(Fixture_Jpeg_Bytes(), "Tr\xE8s vite"))
       .Plain_File();
   },
   {TKind::Comments_Not_Utf8}},
};

// Googletest finds this function through the type's namespace and prints a case by its name.
// Without it, a failure would show the object's raw bytes.
void PrintTo(const THeader_Case& Case, std::ostream* Stream)
{
  *Stream << Case.Name;
}

class Challenge_Header_Cases : public testing::TestWithParam<THeader_Case>
{
};

TEST_P(Challenge_Header_Cases, Reads_What_Lies_Inside_And_Tells_Why_The_Rest_Is_Missing)
{
  const THeader_Case& Case = GetParam();
  const TTMF_Challenge_Header Header = Read(Case.File());
  EXPECT_EQ(Kinds(Header), Case.Problems) << testing::PrintToString(Texts(Header));
  EXPECT_EQ(Header.Description_Read, Case.Description);
  // A description that failed must leave none of its fields filled, so a caller cannot pick up
  // half of one.
  if (!Case.Description)
  {
    EXPECT_TRUE(Description_Fields_Empty(Header));
  }
  EXPECT_EQ(!Header.Thumbnail_Jpeg.empty(), Case.Thumbnail);
  if (Case.Thumbnail)
  {
    EXPECT_EQ(Header.Thumbnail_Jpeg, Fixture_Jpeg_Bytes());
  }
  // Comments are judged apart from the thumbnail, although both lie in one chunk: an empty picture
  // can still have readable comments, and a good picture unreadable ones.
  EXPECT_EQ(Header.Comments_Read, Case.Comments);
  if (!Case.Comments)
  {
    EXPECT_TRUE(Header.Comments.empty());
  }
  for (const TTMF_Header_Problem& Problem : Header.Problems)
    EXPECT_FALSE(Problem.Text.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Challenge_Header_Cases, testing::ValuesIn(Header_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Challenge_Header, Problem_Texts_Name_The_Chunk_And_The_Bound_It_Crossed)
{
  EXPECT_EQ(Texts(Read(THeader_Fixture::Game_Like().Without(Description_Id).Without(Thumbnail_Id).Plain_File())),
            (std::vector<std::string>{"no description chunk 0x03043005", "no thumbnail chunk 0x03043007"}));
  // The wording names the bound that was crossed. Here it is the user data, as the file itself is
  // whole; in the cut file below it is the end of the file.
  EXPECT_EQ(Texts(Read(THeader_Fixture::Game_Like().Declared_Size(Thumbnail_Id, 70000).Plain_File())),
            (std::vector<std::string>{"the thumbnail chunk 0x03043007 runs past the user data"}));
  const THeader_Fixture Fixture = THeader_Fixture::Game_Like();
  EXPECT_EQ(Texts(Read(Cut(Fixture.Plain_File(), Fixture.Data_Offset(Thumbnail_Id) + 30))),
            (std::vector<std::string>{"the header's user data runs past the end of the file",
                                      "the thumbnail chunk 0x03043007 runs past the end of the file"}));
  EXPECT_EQ(Texts(Read(Game_Like_With([](THeader_Fixture_Xml& Xml) { Xml.Gold = "fast"; }).Plain_File())),
            (std::vector<std::string>{"the description's gold is not a number"}));
}

TEST(Challenge_Header, Latin1_Bytes_Read_As_Latin1_And_Come_Out_As_Utf8)
{
  const TTMF_Challenge_Header Header = Read(
    Game_Like_With([](THeader_Fixture_Xml& Xml) {
      // Latin-1 bytes above 127 become two bytes of UTF-8: 0xE9 gives C3 A9 and 0xA9 gives C2 A9.
      // The ASCII letters around them stay the same.
      Xml.Name = "Caf\xE9 \xA9";
      Xml.Author = "J\xF6rg";
    }).Plain_File());
  EXPECT_EQ(Header.Name, "Caf\xC3\xA9 \xC2\xA9");
  EXPECT_EQ(Header.Author, "J\xC3\xB6rg");
  // UTF-8 stays as it is.
  EXPECT_EQ(Read(Game_Like_With([](THeader_Fixture_Xml& Xml) { Xml.Name = "Caf\xC3\xA9"; }).Plain_File()).Name,
            "Caf\xC3\xA9");
}

TEST(Challenge_Header, A_Field_That_Is_Not_A_Number_Leaves_The_Others)
{
  const TTMF_Challenge_Header Header =
    Read(Game_Like_With([](THeader_Fixture_Xml& Xml) {
           Xml.Gold = "fast";
           Xml.Mood = "";
         }).Plain_File());
  // Has no value rather than 0, which would pass for a real time. The times beside it in the XML
  // are still read.
  EXPECT_FALSE(Header.Gold_Time);
  EXPECT_EQ(Header.Silver_Time, 29190u);
  EXPECT_EQ(Header.Author_Time, 24540u);
  EXPECT_TRUE(Header.Mood.empty());
  EXPECT_EQ(Header.Environment, "Stadium");
}

// Every length of a whole header, cut anywhere: nothing is read past the end (the sanitizer build
// watches that), and a field is only found where its chunk lies whole inside.
TEST(Challenge_Header, Every_Cut_Of_A_Header_Reads_Only_What_Lies_Inside)
{
  const THeader_Fixture Fixture = THeader_Fixture::Game_Like();
  const std::vector<std::uint8_t> File = Fixture.Plain_File();
  // The description is whole once its length field and its text are inside, even if the file ends
  // right there.
  const std::size_t Description_End = Fixture.Data_Offset(Description_Id) + 4 + THeader_Fixture_Xml().Text().size();
  // The comment text must be the one that Game_Like uses by default, or this end would be off by
  // the difference in length.
  const std::size_t Thumbnail_End =
    Fixture.Data_Offset(Thumbnail_Id) + Thumbnail_Chunk_Data(Fixture_Jpeg_Bytes(), "Fixture comments").size();
  // Runs up to and including the full size, so the uncut file is tested too, as is the empty one.
  for (std::size_t Length = 0; Length <= File.size(); ++Length)
  {
    SCOPED_TRACE(Length);
    const TTMF_Challenge_Header Header = Read(Cut(File, Length));
    EXPECT_EQ(Header.Description_Read, Length >= Description_End);
    // The picture ends before the comments do, yet it is not taken until the whole chunk is
    // inside.
    EXPECT_EQ(!Header.Thumbnail_Jpeg.empty(), Length >= Thumbnail_End);
    // The user data starts at byte 17, right behind its four-byte size at 13 to 16. Once it lies
    // inside in full there is nothing left to report, as what follows belongs to the body.
    EXPECT_EQ(Header.Problems.empty(), Length >= 17 + Fixture.User_Data().size());
  }
}

class TTime_Case
{
public:
  std::uint32_t Milliseconds;
  const char* Text;
};

class Challenge_Header_Time_Text : public testing::TestWithParam<TTime_Case>
{
};

// Hundredths are cut off, not rounded: 4294967295 ms ends in 47.295 seconds and shows as 47.29.
// Hours appear from 3600000 ms on, and the minutes then get two digits: 3723450 is 1 hour, 2
// minutes, 3 seconds and 450 ms, so 1:02:03.45.
TEST_P(Challenge_Header_Time_Text, Shows_Minutes_Seconds_And_Hundredths)
{
  EXPECT_EQ(TMF_Time_Text(GetParam().Milliseconds), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Times, Challenge_Header_Time_Text,
                         testing::Values(TTime_Case{24540, "0:24.54"}, TTime_Case{0, "0:00.00"},
                                         TTime_Case{8380, "0:08.38"}, TTime_Case{277480, "4:37.48"},
                                         TTime_Case{59999, "0:59.99"}, TTime_Case{60000, "1:00.00"},
                                         TTime_Case{3599990, "59:59.99"}, TTime_Case{3600000, "1:00:00.00"},
                                         TTime_Case{3723450, "1:02:03.45"},
                                         TTime_Case{4294967295u, "1193:02:47.29"}));

class TUtf8_Case
{
public:
  const char* Name;
  std::string Bytes;
  bool Valid;
};

class Challenge_Header_Utf8 : public testing::TestWithParam<TUtf8_Case>
{
};

TEST_P(Challenge_Header_Utf8, Tells_Valid_Utf8_And_Converts_The_Rest_From_Latin1)
{
  const TUtf8_Case& Case = GetParam();
  EXPECT_EQ(TMF_Is_Utf8(Case.Bytes), Case.Valid);
  std::string Text;
  // The result tells whether the bytes were valid UTF-8, and Text is filled either way.
  EXPECT_EQ(TMF_Decode_Header_Text(Case.Bytes, Text), Case.Valid);
  EXPECT_TRUE(TMF_Is_Utf8(Text));
  // The cast matters: where char is signed, 0xE9 is a negative number and would not count as high.
  const auto High_Bytes = std::count_if(Case.Bytes.begin(), Case.Bytes.end(),
                                        [](char Byte) { return static_cast<unsigned char>(Byte) >= 0x80; });
  // Valid UTF-8 stays as it is; otherwise every byte above 127 becomes two.
  EXPECT_EQ(Text.size(), Case.Bytes.size() + (Case.Valid ? 0 : static_cast<std::size_t>(High_Bytes)));
  if (Case.Valid)
  {
    EXPECT_EQ(Text, Case.Bytes);
  }
}

// The invalid cases go beyond stray bytes: C0 AF and E0 80 AF are longer forms of the one-byte
// slash, ED A0 80 is the surrogate D800, and F4 90 80 80 is 110000, the first value past 10FFFF. A
// check of lead and continuation bytes alone would let these through.
INSTANTIATE_TEST_SUITE_P(
  Texts, Challenge_Header_Utf8,
  testing::Values(TUtf8_Case{"ascii", "A01-Race", true}, TUtf8_Case{"empty", "", true},
                  TUtf8_Case{"two_bytes", "Caf\xC3\xA9", true}, TUtf8_Case{"three_bytes", "\xE2\x82\xAC", true},
                  TUtf8_Case{"four_bytes", "\xF0\x9F\x8F\x81", true},
                  TUtf8_Case{"latin1_letter", "Caf\xE9", false}, TUtf8_Case{"cut_at_the_end", "A\xC3", false},
                  TUtf8_Case{"overlong_slash", "\xC0\xAF", false}, TUtf8_Case{"overlong_three", "\xE0\x80\xAF", false},
                  TUtf8_Case{"surrogate", "\xED\xA0\x80", false}, TUtf8_Case{"past_10FFFF", "\xF4\x90\x80\x80", false},
                  TUtf8_Case{"lone_continuation", "\x80", false}, TUtf8_Case{"lead_then_ascii", "\xE2\x41\x41", false}),
  [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Challenge_Header, Author_Score_Counts_In_Stunts_Maps_Only)
{
  // Starts with no score, so the type alone is not enough. The last step keeps the score of 420
  // and changes just the type, so the score alone is not enough either.
  TTMF_Challenge_Header Header;
  Header.Type = "Stunts";
  EXPECT_FALSE(TMF_Author_Score_Counts(Header));
  Header.Author_Score = 420;
  EXPECT_TRUE(TMF_Author_Score_Counts(Header));
  Header.Type = "Race";
  EXPECT_FALSE(TMF_Author_Score_Counts(Header));
}

class Challenge_Header_Real_Maps : public testing::TestWithParam<std::string>
{
};

TEST_P(Challenge_Header_Real_Maps, Read_Whole_From_The_File_And_From_The_Expanded_Image)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::vector<std::uint8_t> File = Read_File_Bytes(GetParam());
  // The header can be read from the file as it stands, before its body is expanded.
  const TTMF_Challenge_Header Header = Read(File);
  EXPECT_TRUE(Header.Problems.empty()) << testing::PrintToString(Texts(Header));
  ASSERT_TRUE(Header.Description_Read);
  // A name could consist of nothing but format codes, so it is checked after these are removed.
  EXPECT_FALSE(TMF_Plain_Text(Header.Name).empty());
  EXPECT_FALSE(Header.Author.empty());
  EXPECT_FALSE(Header.Uid.empty());
  static const std::set<std::string> Environments{"Stadium", "Alpine", "Bay", "Coast", "Island", "Rally", "Speed"};
  EXPECT_TRUE(Environments.count(Header.Environment)) << Header.Environment;
  // The first two and last two bytes are read next. On an empty vector, size() - 2 would wrap
  // around to a huge index.
  ASSERT_GE(Header.Thumbnail_Jpeg.size(), 4u);
  // A JPEG begins with FF D8 and ends with FF D9, so these four bytes show that the picture was
  // cut out at both of its true ends.
  EXPECT_EQ(Header.Thumbnail_Jpeg[0], 0xFF);
  EXPECT_EQ(Header.Thumbnail_Jpeg[1], 0xD8);
  EXPECT_EQ(Header.Thumbnail_Jpeg[Header.Thumbnail_Jpeg.size() - 2], 0xFF);
  EXPECT_EQ(Header.Thumbnail_Jpeg.back(), 0xD9);
  EXPECT_TRUE(Header.Comments_Read);
  // The u suffix gives the literals the same type as the two constants; a braced list of mixed
  // types would not compile here.
  for (const std::uint32_t Identifier : {0x03043002u, 0x03043003u, 0x03043004u, Description_Id, Thumbnail_Id})
    EXPECT_NE(Header.Find_Chunk(Identifier), nullptr) << std::hex << Identifier;
  // Medal times rise from the author's to bronze, or the map has none yet.
  if (Header.Author_Time)
  {
    // Asserted because the optionals are dereferenced below. Equal times are allowed.
    ASSERT_TRUE(Header.Gold_Time && Header.Silver_Time && Header.Bronze_Time);
    EXPECT_LE(*Header.Author_Time, *Header.Gold_Time);
    EXPECT_LE(*Header.Gold_Time, *Header.Silver_Time);
    EXPECT_LE(*Header.Silver_Time, *Header.Bronze_Time);
  }

  TFlexible_Byte_Array Expanded;
  // Expansion is given the key that the reader uses afterwards. The header must stand at the same
  // offsets in the expanded image as in the file, which the thumbnail's offset confirms.
  ASSERT_TRUE(Gbx_Lzo_Expand_File(TFlexible_Byte_Array(File), Expanded, Xor_Key).Ok);
  const TTMF_Challenge_Header From_Image = TMF_Read_Challenge_Header(Expanded, Xor_Key);
  EXPECT_EQ(From_Image.Name, Header.Name);
  EXPECT_EQ(From_Image.Thumbnail_Jpeg, Header.Thumbnail_Jpeg);
  EXPECT_EQ(From_Image.Thumbnail_Offset, Header.Thumbnail_Offset);
  EXPECT_EQ(From_Image.Gold_Time, Header.Gold_Time);
}

INSTANTIATE_TEST_SUITE_P(Maps, Challenge_Header_Real_Maps, testing::ValuesIn(Real_Map_Cases()),
                         [](const auto& Info) { return Real_Map_Test_Name(Info.param); });

// The names of the real maps, as the game shows them.
TEST(Challenge_Header, Real_Map_Names_Read_As_The_Game_Shows_Them)
{
  SKIP_WITHOUT_REAL_MAPS();
  // Collects the names first and then looks up the expected ones, so further maps in the folder do
  // no harm.
  std::set<std::string> Names;
  for (const std::string& Path : Real_Map_Paths())
    Names.insert(TMF_Plain_Text(Read(Read_File_Bytes(Path)).Name));
  // One expected name starts with two spaces: removing the format codes must not trim the text.
  for (const char* Expected : {"A01-Race", "EHEMC - Akantor's Map", "EHEMC - Dizzy", "  ESL-Hockolicious",
                               "Lunatic Extreme 04", "Kappa: DesEchten Solution of Edge's EHEMC"})
    EXPECT_TRUE(Names.count(Expected)) << Expected;
}
}
