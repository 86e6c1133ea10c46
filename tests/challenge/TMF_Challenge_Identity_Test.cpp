#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Header_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Challenge_Identity.h"
#include "challenge/TMF_Map_Checks.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Memory_Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr std::uint8_t Xor_Key = 0x61;
constexpr std::string_view Mark = "\xEF\xBB\xBF";

std::string Without_Mark(std::string Name)
{
  if (Name.starts_with(Mark))
    Name.erase(0, Mark.size());
  return Name;
}

// What a map says of itself, read through every reader the program has.
class TMap_Facts
{
public:
  explicit TMap_Facts(const TFlexible_Byte_Array& Image)
      : Header(TMF_Read_Challenge_Header(Image, Xor_Key)), List(Gbx_Read_Block_Address_List(Image, Xor_Key)),
        Chunks(TMF_Read_Challenge_Chunks(Image, List, Xor_Key))
  {
  }

  TTMF_Challenge_Header Header;
  TTMF_Challenge_Block_Address_List List;
  TTMF_Challenge_Chunks Chunks;
};

// The name, UID and medals every place must hold; the medals as stored, author time included.
class TExpected
{
public:
  std::string Name;
  std::string Uid;
  std::array<std::uint32_t, TMF_Medal_Count> Medals{};
};

std::uint32_t Stored(std::optional<std::uint32_t> Time)
{
  return Time.value_or(TMF_No_Time);
}

void Expect_Every_Place_Holds(const TFlexible_Byte_Array& Image, const TMap_Facts& Facts, const TExpected& Expected)
{
  const TTMF_Challenge_Header& Header = Facts.Header;
  const TTMF_Challenge_Chunks& Chunks = Facts.Chunks;
  ASSERT_TRUE(Header.Description_Read);
  EXPECT_TRUE(Header.Problems.empty()) << Header.Problems.front().Text;
  for (const auto& [What, Part] : std::initializer_list<std::pair<const char*, const TTMF_Found*>>{
         {"header times", &Chunks.Header_Times},
         {"header identity", &Chunks.Header_Identity},
         {"parameters", &Chunks.Parameters},
         {"map", &Chunks.Map},
         {"password", &Chunks.Password}})
    ASSERT_TRUE(Part->Found) << What << ": " << Part->Absent_Reason;

  EXPECT_EQ(Header.Name, Expected.Name);
  EXPECT_EQ(Header.Uid, Expected.Uid);
  for (const TTMF_Identity_Fields* Identity : {&Chunks.Header_Identity.Identity, &Chunks.Map.Identity})
  {
    EXPECT_EQ(Without_Mark(Identity->Name), Expected.Name);
    EXPECT_EQ(Plain_Cardinal_At(Image, Identity->Name_Length_Offset, Xor_Key), Identity->Name.size());
    EXPECT_EQ(Identity->Uid.Text, Expected.Uid);
    EXPECT_EQ(Identity->Uid.Place.Flags, 0x8000u);
    EXPECT_EQ(Identity->Author.Text, Header.Author);
  }
  EXPECT_EQ(Chunks.Password.Crc, TMF_Password_Crc(Chunks.Password.Hash, Expected.Uid));
  // The map's own checks find every copy agreeing.
  for (const TTMF_Map_Problem& Problem : TMF_Check_Map(Image, Facts.List, Xor_Key))
    EXPECT_TRUE(Problem.Code != TTMF_Check_Code::Identity_Mismatch &&
                Problem.Code != TTMF_Check_Code::Times_Mismatch && Problem.Code != TTMF_Check_Code::Crc)
      << TMF_Check_Code_Name(Problem.Code) << ": " << Problem.Text;

  const std::array<std::uint32_t, TMF_Medal_Count> Description_Medals{
    Stored(Header.Bronze_Time), Stored(Header.Silver_Time), Stored(Header.Gold_Time), Stored(Header.Author_Time)};
  EXPECT_EQ(Description_Medals, Expected.Medals);
  EXPECT_EQ(Chunks.Header_Times.Medals.Times, Expected.Medals);
  EXPECT_EQ(Chunks.Parameters.Medals.Times, Expected.Medals);

  // The header's sizes add up: V is the table and every chunk, the description's length its chunk's.
  std::uint64_t Sizes = 4 + 8 * std::uint64_t{Chunks.Header_Chunks.size()};
  for (const TTMF_Header_Chunk_Entry& Entry : Chunks.Header_Chunks)
    Sizes += Entry.Size;
  EXPECT_EQ(Plain_Cardinal_At(Image, 13, Xor_Key), Sizes);
  const TTMF_Header_Chunk_Entry* Description = Header.Find_Chunk(TMF_Header_Chunk::Description);
  ASSERT_NE(Description, nullptr);
  EXPECT_EQ(Plain_Cardinal_At(Image, Description->Data_Offset, Xor_Key) + 4, Description->Size);
}

// The bytes from Begin to End of the image, each as stored.
std::vector<std::uint8_t> Stretch(const TFlexible_Byte_Array& Image, std::uint32_t Begin, std::uint32_t End)
{
  return std::vector<std::uint8_t>(Image.Data() + Begin, Image.Data() + End);
}

enum class TEdit
{
  Same_Length_Name,
  Longer_Name,
  Shorter_Name,
  Medals,
  New_Uid
};

const char* Edit_Name(TEdit Edit)
{
  switch (Edit)
  {
  case TEdit::Same_Length_Name:
    return "Same_Length_Name";
  case TEdit::Longer_Name:
    return "Longer_Name";
  case TEdit::Shorter_Name:
    return "Shorter_Name";
  case TEdit::Medals:
    return "Medals";
  default:
    return "New_Uid";
  }
}

TTMF_Identity_Request Request_For(TEdit Edit, const TTMF_Challenge_Header& Header)
{
  TTMF_Identity_Request Request;
  const std::string& Name = Header.Name;
  switch (Edit)
  {
  case TEdit::Same_Length_Name:
    Request.Name = std::string(Name.size(), 'S');
    break;
  case TEdit::Longer_Name:
    // An apostrophe and an ampersand, which the description escapes.
    Request.Name = (Name + " $f00Tom & Jerry's Copy").substr(0, TMF_Most_Name_Bytes);
    break;
  case TEdit::Shorter_Name:
  {
    std::string Shorter = Name.substr(0, Name.size() > 3 ? Name.size() - 3 : 1);
    while (!TMF_Is_Utf8(Shorter))
      Shorter.pop_back();
    Request.Name = Shorter;
    break;
  }
  case TEdit::Medals:
    Request.Medals = TMF_Suggested_Medal_Times(Stored(Header.Author_Time))
                       .value_or(TTMF_Medal_Targets{60000, 70000, 80000});
    break;
  case TEdit::New_Uid:
  {
    std::mt19937_64 Generator(Name.size());
    Request.Uid = TMF_Random_Uid(Generator);
    break;
  }
  }
  return Request;
}

class TReal_Map_Case
{
public:
  std::string Path;
  TEdit Edit = TEdit::Medals;
};

// Every edit on every real map; without real maps one case of the empty path, which skips.
std::vector<TReal_Map_Case> Identity_Cases()
{
  std::vector<TReal_Map_Case> Cases;
  for (const std::string& Path : Real_Map_Cases())
    for (const TEdit Edit :
         {TEdit::Same_Length_Name, TEdit::Longer_Name, TEdit::Shorter_Name, TEdit::Medals, TEdit::New_Uid})
      Cases.push_back({Path, Edit});
  return Cases;
}

class Identity_Real_Maps : public testing::TestWithParam<TReal_Map_Case>
{
};

// After each edit every place holds the new value, every size agrees, the blocks are the same blocks
// moved by the change in length, nothing else of the map changed, and the map loads again. Writing
// the old values back gives the original byte for byte.
TEST_P(Identity_Real_Maps, Every_Place_Agrees_And_Nothing_Else_Changes)
{
  SKIP_WITHOUT_REAL_MAPS();
  const TFlexible_Byte_Array Original = Real_Map_Expanded_Image(GetParam().Path, Xor_Key);
  const TMap_Facts Before(Original);
  ASSERT_TRUE(Before.Chunks.Password.Found) << Before.Chunks.Password.Absent_Reason;
  const TTMF_Identity_Request Request = Request_For(GetParam().Edit, Before.Header);
  TFlexible_Byte_Array Image = Original;

  TExpected Expected{Before.Header.Name, Before.Header.Uid, Before.Chunks.Header_Times.Medals.Times};
  Expect_Every_Place_Holds(Original, Before, Expected);
  const TTMF_Identity_Outcome Outcome = TMF_Set_Identity(Image, Request, Xor_Key);
  if (Request.Medals && !Before.Header.Author_Time)
  {
    // A map never driven has no author time for medals to follow.
    EXPECT_EQ(Outcome.Refusal, TTMF_Identity_Refusal::Medals_Out_Of_Order);
    EXPECT_EQ(Outcome.Author_Time, TMF_No_Time);
    EXPECT_EQ(Image, Original);
    return;
  }
  ASSERT_TRUE(Outcome.Done()) << static_cast<int>(Outcome.Refusal) << ": " << Outcome.Reason;
  EXPECT_EQ(std::int64_t{Image.Length()} - Original.Length(), Outcome.Length_Change);

  Expected.Name = Request.Name.value_or(Expected.Name);
  Expected.Uid = Request.Uid.value_or(Expected.Uid);
  if (Request.Medals)
  {
    Expected.Medals[static_cast<std::size_t>(TTMF_Medal::Bronze)] = Request.Medals->Bronze;
    Expected.Medals[static_cast<std::size_t>(TTMF_Medal::Silver)] = Request.Medals->Silver;
    Expected.Medals[static_cast<std::size_t>(TTMF_Medal::Gold)] = Request.Medals->Gold;
  }
  const TMap_Facts After(Image);
  Expect_Every_Place_Holds(Image, After, Expected);

  // The body grows by the change of one name or UID; the rest of the change is the header's.
  const std::int64_t Header_Change = std::int64_t{After.Chunks.Body_Offset} - Before.Chunks.Body_Offset;
  const std::int64_t Body_Change = Outcome.Length_Change - Header_Change;
  const std::int64_t Text_Change =
    Request.Name  ? std::int64_t(Request.Name->size()) - std::int64_t(Before.Header.Name.size())
    : Request.Uid ? std::int64_t(Request.Uid->size()) - std::int64_t(Before.Header.Uid.size())
                  : 0;
  EXPECT_EQ(Body_Change, Text_Change);
  const TGbx_Compression_Info Old_Info = Gbx_Get_Compression_Info(Original, Xor_Key);
  const TGbx_Compression_Info New_Info = Gbx_Get_Compression_Info(Image, Xor_Key);
  EXPECT_EQ(std::int64_t{New_Info.Uncompressed_Size} - Old_Info.Uncompressed_Size, Body_Change);
  EXPECT_EQ(std::int64_t{New_Info.Compressed_Size} - Old_Info.Compressed_Size, Body_Change);

  // The same blocks, moved by the whole change, with the same names and bytes.
  const TTMF_Challenge_Block_Address_List& Old_List = Before.List;
  const TTMF_Challenge_Block_Address_List& New_List = After.List;
  EXPECT_EQ(New_List.Walk_Cut_Short, Old_List.Walk_Cut_Short);
  ASSERT_EQ(New_List.Block_Count(), Old_List.Block_Count());
  for (std::uint32_t Block = 0; Block < Old_List.Block_Count(); ++Block)
  {
    ASSERT_EQ(std::int64_t{New_List.Block_Offsets[Block]}, Old_List.Block_Offsets[Block] + Outcome.Length_Change);
    EXPECT_EQ(TMF_Read_Block_Bytes(Image, New_List, Block, Xor_Key),
              TMF_Read_Block_Bytes(Original, Old_List, Block, Xor_Key));
    EXPECT_EQ(Gbx_Resolve_Indexed_String(New_List, TMF_Read_Block_Name(Image, New_List, Block, Xor_Key)),
              Gbx_Resolve_Indexed_String(Old_List, TMF_Read_Block_Name(Original, Old_List, Block, Xor_Key)));
  }

  // Nothing else changed: the thumbnail and comments, the body before the map chunk but for the
  // medals, and everything after the map chunk's name but for the CRC.
  EXPECT_EQ(After.Header.Thumbnail_Jpeg, Before.Header.Thumbnail_Jpeg);
  EXPECT_EQ(After.Header.Comments, Before.Header.Comments);
  TFlexible_Byte_Array Unchanged_Original = Original;
  TFlexible_Byte_Array Unchanged_Image = Image;
  for (const auto& [Facts, Copy] : {std::pair{&Before, &Unchanged_Original}, std::pair{&After, &Unchanged_Image}})
  {
    for (const std::uint32_t Offset : Facts->Chunks.Parameters.Medals.Offsets)
      for (std::uint32_t Byte = 0; Byte < 4; ++Byte)
        (*Copy)[Offset + Byte] = 0;
    for (std::uint32_t Byte = 0; Byte < 4; ++Byte)
      (*Copy)[Facts->Chunks.Password.Crc_Offset + Byte] = 0;
  }
  EXPECT_EQ(Stretch(Unchanged_Image, After.Chunks.Body_Offset, After.Chunks.Map.Identity.Uid.Place.Offset),
            Stretch(Unchanged_Original, Before.Chunks.Body_Offset, Before.Chunks.Map.Identity.Uid.Place.Offset));
  EXPECT_EQ(Stretch(Unchanged_Image, After.Chunks.Map.Decoration[0].Place.Offset, Image.Length()),
            Stretch(Unchanged_Original, Before.Chunks.Map.Decoration[0].Place.Offset, Original.Length()));
  const TTMF_Header_Chunk_Entry* Old_Thumbnail = Before.Header.Find_Chunk(TMF_Header_Chunk::Thumbnail);
  const TTMF_Header_Chunk_Entry* New_Thumbnail = After.Header.Find_Chunk(TMF_Header_Chunk::Thumbnail);
  ASSERT_TRUE(Old_Thumbnail && New_Thumbnail);
  EXPECT_EQ(Stretch(Image, New_Thumbnail->Data_Offset, New_Thumbnail->Data_Offset + New_Thumbnail->Size),
            Stretch(Original, Old_Thumbnail->Data_Offset, Old_Thumbnail->Data_Offset + Old_Thumbnail->Size));

  // It loads again: packed as a save packs it, it unpacks to the same image.
  TFlexible_Byte_Array Packed;
  ASSERT_EQ(Gbx_Pack(Image, Packed, 0, Xor_Key), 0u);
  TFlexible_Byte_Array Loaded;
  ASSERT_EQ(Gbx_Unpack(Packed, Loaded, Xor_Key), 0u);
  EXPECT_EQ(Loaded, Image);

  // The old values written back give the original, byte for byte.
  TTMF_Identity_Request Back;
  if (Request.Name)
    Back.Name = Before.Header.Name;
  if (Request.Uid)
    Back.Uid = Before.Header.Uid;
  if (Request.Medals)
    Back.Medals = TTMF_Medal_Targets{*Before.Header.Gold_Time, *Before.Header.Silver_Time, *Before.Header.Bronze_Time};
  ASSERT_TRUE(TMF_Set_Identity(Image, Back, Xor_Key).Done());
  EXPECT_EQ(Image, Original);
}

INSTANTIATE_TEST_SUITE_P(Maps, Identity_Real_Maps, testing::ValuesIn(Identity_Cases()), [](const auto& Info) {
  return Real_Map_Test_Name(Info.param.Path) + "_" + Edit_Name(Info.param.Edit);
});

// The CRC rule holds on the maps as the game wrote them.
TEST(Identity, The_Password_Crc_Of_Every_Real_Map_Follows_The_Rule)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::vector<std::string> Paths = Real_Map_Paths();
  for (const std::string& Path : Paths)
  {
    const TMap_Facts Facts(Real_Map_Expanded_Image(Path, Xor_Key));
    ASSERT_TRUE(Facts.Chunks.Password.Found) << Path;
    EXPECT_EQ(Facts.Chunks.Password.Crc, TMF_Password_Crc(Facts.Chunks.Password.Hash, Facts.Header.Uid)) << Path;
  }
}

TEST(Identity, Password_Crc_Takes_The_Hash_Last_Byte_First_In_Upper_Case)
{
  // CRC-32 of "0x0F0E0D0C0B0A09080706050403020100???Uid", worked out apart from the program.
  std::array<std::uint8_t, 16> Hash{};
  for (std::size_t Place = 0; Place < Hash.size(); ++Place)
    Hash[Place] = static_cast<std::uint8_t>(Place);
  EXPECT_EQ(TMF_Password_Crc(Hash, "Uid"), 0x606F6980u);
  EXPECT_EQ(TMF_Password_Crc({}, ""), 0x931B6B6Bu);
}

TEST(Identity, A_New_Uid_Has_27_Characters_Of_The_Game_s_Alphabet_And_Differs_Each_Time)
{
  std::mt19937_64 Generator(25);
  std::set<std::string> Seen;
  std::set<char> Characters;
  for (int Draw = 0; Draw < 200; ++Draw)
  {
    const std::string Uid = TMF_Random_Uid(Generator);
    EXPECT_EQ(Uid.size(), TMF_New_Uid_Length);
    EXPECT_TRUE(TMF_Is_Uid(Uid)) << Uid;
    Seen.insert(Uid);
    Characters.insert(Uid.begin(), Uid.end());
  }
  EXPECT_EQ(Seen.size(), 200u);
  // All 63 characters turn up in 5400 draws.
  EXPECT_EQ(Characters.size(), 63u);
  EXPECT_NE(TMF_Random_Uid(), TMF_Random_Uid());

  EXPECT_TRUE(TMF_Is_Uid("EvqBKBBf_Abzu7jtY18z1pBTv"));
  EXPECT_FALSE(TMF_Is_Uid("EvqBKBBf_Abzu7jtY18z1pBT"));
  EXPECT_FALSE(TMF_Is_Uid("EvqBKBBf_Abzu7jtY18z1pBTv123"));
  EXPECT_FALSE(TMF_Is_Uid("EvqBKBBf-Abzu7jtY18z1pBTv"));
}

class TRefusal_Case
{
public:
  const char* What;
  TTMF_Identity_Request Request;
  TTMF_Identity_Refusal Refusal;
};

TTMF_Identity_Request Name_Request(std::string Name)
{
  TTMF_Identity_Request Request;
  Request.Name = std::move(Name);
  return Request;
}

TTMF_Identity_Request Medals_Request(std::uint32_t Gold, std::uint32_t Silver, std::uint32_t Bronze)
{
  TTMF_Identity_Request Request;
  Request.Medals = TTMF_Medal_Targets{Gold, Silver, Bronze};
  return Request;
}

TTMF_Identity_Request Uid_Request(std::string Uid)
{
  TTMF_Identity_Request Request;
  Request.Uid = std::move(Uid);
  return Request;
}

class Identity_Refusal : public testing::TestWithParam<TRefusal_Case>
{
};

// A game-like map: every place found, the author time 0:24.54 (gold 0:25.87, silver 0:29.19,
// bronze 0:38.03), the map's name beginning with a byte-order mark in the body.
TChallenge_Fixture Game_Like_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Game_Like()
    .Map_Name("\xEF\xBB\xBF$o$f00Fixture")
    .Password_Hash({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xAB})
    .Add_Block("StadiumRoadMainStartLine", {0, 3, 1, 3})
    .Add_Block("StadiumRoadMainCheckpointUp", {1, 4, 2, 5})
    .With_Skin()
    .Add_Block("StadiumRoadMain", {0, 5, 1, 6});
  return Fixture;
}

// A refused edit changes nothing, on a map whose places are all found and on a fixture with none of
// them (what is checked before any place is looked for is refused there too; medals find no place).
TEST_P(Identity_Refusal, Changes_Nothing)
{
  TFlexible_Byte_Array Image = Game_Like_Map().Expanded_Image(Xor_Key);
  const TFlexible_Byte_Array Original = Image;
  const TTMF_Identity_Outcome Outcome = TMF_Set_Identity(Image, GetParam().Request, Xor_Key);
  EXPECT_EQ(Outcome.Refusal, GetParam().Refusal);
  if (Outcome.Refusal == TTMF_Identity_Refusal::Medals_Out_Of_Order)
  {
    EXPECT_EQ(Outcome.Author_Time, 24540u);
  }
  EXPECT_EQ(Image, Original);

  const TTMF_Identity_Refusal On_Bare_Fixture = GetParam().Refusal == TTMF_Identity_Refusal::Medals_Out_Of_Order
                                                  ? TTMF_Identity_Refusal::Place_Not_Found
                                                  : GetParam().Refusal;
  TFlexible_Byte_Array Bare = TChallenge_Fixture().Add_Block("RoadMain").Expanded_Image(Xor_Key);
  const TFlexible_Byte_Array Bare_Original = Bare;
  EXPECT_EQ(TMF_Set_Identity(Bare, GetParam().Request, Xor_Key).Refusal, On_Bare_Fixture);
  EXPECT_EQ(Bare, Bare_Original);
}

INSTANTIATE_TEST_SUITE_P(
  Identity, Identity_Refusal,
  testing::Values(TRefusal_Case{"Nothing", {}, TTMF_Identity_Refusal::Nothing_Asked},
                  TRefusal_Case{"Empty_Name", Name_Request(""), TTMF_Identity_Refusal::Name_Empty},
                  TRefusal_Case{"Only_A_Mark", Name_Request(std::string(Mark)), TTMF_Identity_Refusal::Name_Empty},
                  TRefusal_Case{"Name_Of_256_Bytes", Name_Request(std::string(256, 'N')),
                                TTMF_Identity_Refusal::Name_Too_Long},
                  // 128 two-byte letters: 128 characters, but 256 bytes.
                  TRefusal_Case{"Name_Of_128_Accents", Name_Request([] {
                                  std::string Name;
                                  for (int Letter = 0; Letter < 128; ++Letter)
                                    Name += "\xC3\xA9";
                                  return Name;
                                }()),
                                TTMF_Identity_Refusal::Name_Too_Long},
                  TRefusal_Case{"Name_With_Nul", Name_Request(std::string("Map\0Name", 8)),
                                TTMF_Identity_Refusal::Name_Has_Nul},
                  TRefusal_Case{"Name_With_Tab", Name_Request("Map\tName"), TTMF_Identity_Refusal::Name_Has_Control},
                  TRefusal_Case{"Name_Not_Utf8", Name_Request("Caf\xE9"), TTMF_Identity_Refusal::Name_Not_Utf8},
                  TRefusal_Case{"Short_Uid", Uid_Request("Short"), TTMF_Identity_Refusal::Uid_Malformed},
                  TRefusal_Case{"Uid_With_Dash", Uid_Request("BeySZdnfuSh4nHY5xztiXLml-Xe"),
                                TTMF_Identity_Refusal::Uid_Malformed},
                  TRefusal_Case{"Gold_Before_Author", Medals_Request(24530, 29190, 38030),
                                TTMF_Identity_Refusal::Medals_Out_Of_Order},
                  TRefusal_Case{"Silver_Before_Gold", Medals_Request(25870, 25860, 38030),
                                TTMF_Identity_Refusal::Medals_Out_Of_Order},
                  TRefusal_Case{"Bronze_Before_Silver", Medals_Request(25870, 29190, 29180),
                                TTMF_Identity_Refusal::Medals_Out_Of_Order},
                  TRefusal_Case{"Bronze_None", Medals_Request(25870, 29190, 0xFFFFFFFF),
                                TTMF_Identity_Refusal::Medals_Out_Of_Order}),
  [](const auto& Info) { return std::string(Info.param.What); });

// A name at the limit is written; the limit counts bytes, and a leading mark is no part of it. Each
// binary place keeps or lacks its mark as before; the description never has one.
TEST(Identity, A_Name_Of_255_Bytes_Is_Written_And_Each_Place_Keeps_Its_Mark)
{
  TFlexible_Byte_Array Image = Game_Like_Map().Expanded_Image(Xor_Key);
  const TMap_Facts Before(Image);
  ASSERT_TRUE(Before.Chunks.Map.Identity.Name.starts_with(Mark));
  ASSERT_FALSE(Before.Chunks.Header_Identity.Identity.Name.starts_with(Mark));
  const std::string Name = std::string(253, 'N') + "\xC3\xA9";
  ASSERT_TRUE(TMF_Set_Identity(Image, Name_Request(std::string(Mark) + Name), Xor_Key).Done());
  const TMap_Facts After(Image);
  EXPECT_EQ(After.Header.Name, Name);
  EXPECT_EQ(After.Chunks.Map.Identity.Name, std::string(Mark) + Name);
  EXPECT_EQ(After.Chunks.Header_Identity.Identity.Name, Name);
  EXPECT_EQ(After.List.Block_Count(), 3u);
}

// Every change of one request is one edit: name, medals and UID together, or nothing.
TEST(Identity, A_Request_Is_Written_Whole_Or_Not_At_All)
{
  TFlexible_Byte_Array Image = Game_Like_Map().Expanded_Image(Xor_Key);
  const TFlexible_Byte_Array Original = Image;
  TTMF_Identity_Request Request = Medals_Request(20000, 29190, 38030);
  Request.Name = "Renamed & <co>";
  Request.Uid = "NewUidNewUidNewUidNewUid_27";
  EXPECT_EQ(TMF_Set_Identity(Image, Request, Xor_Key).Refusal, TTMF_Identity_Refusal::Medals_Out_Of_Order);
  EXPECT_EQ(Image, Original);

  Request.Medals = TTMF_Medal_Targets{27000, 30000, 37000};
  ASSERT_TRUE(TMF_Set_Identity(Image, Request, Xor_Key).Done());
  const TMap_Facts After(Image);
  Expect_Every_Place_Holds(Image, After,
                           {"Renamed & <co>", "NewUidNewUidNewUidNewUid_27", {37000, 30000, 27000, 24540}});
  EXPECT_EQ(After.Header.Author, "fixture_author");
  EXPECT_EQ(After.Chunks.Password.Crc,
            TMF_Password_Crc({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xAB}, *Request.Uid));
}

// A map with clips: its password chunk is found from the body's end, and a new UID reaches it.
TEST(Identity, A_New_Uid_Reaches_The_Password_Chunk_Of_A_Map_With_Clips)
{
  const TChallenge_Fixture Fixture = Game_Like_Map().With_Clip();
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  const TFlexible_Byte_Array Original = Image;
  ASSERT_TRUE(TMF_Set_Identity(Image, Uid_Request("ClipMapUid_ClipMapUid_ClipM"), Xor_Key).Done());
  const TMap_Facts After(Image);
  EXPECT_EQ(After.Chunks.Password.Crc, TMF_Password_Crc(After.Chunks.Password.Hash, "ClipMapUid_ClipMapUid_ClipM"));
  EXPECT_EQ(After.Chunks.Map.Identity.Uid.Text, "ClipMapUid_ClipMapUid_ClipM");
  // One byte longer than the fixture's UID, three times over: twice in the header, once in the body.
  EXPECT_EQ(Image.Length(), Original.Length() + 3);
}

class TDamage_Case
{
public:
  const char* What;
  std::function<void(TChallenge_Fixture&)> Damage;
  std::uint32_t Chunk;
  bool Name_Still_Written; // the damage lies where a name is not stored
};

class Identity_Damaged_Map : public testing::TestWithParam<TDamage_Case>
{
};

// A place that cannot be found refuses the edits that need it, naming the chunk, and changes
// nothing; the edits that need other places still work.
TEST_P(Identity_Damaged_Map, Refuses_What_Needs_The_Damaged_Place)
{
  TChallenge_Fixture Fixture = Game_Like_Map();
  GetParam().Damage(Fixture);
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  const TFlexible_Byte_Array Original = Image;

  TTMF_Identity_Request Request = Uid_Request("DamagedMapUid_DamagedMapUid");
  Request.Medals = TTMF_Medal_Targets{27000, 30000, 37000};
  const TTMF_Identity_Outcome Outcome = TMF_Set_Identity(Image, Request, Xor_Key);
  EXPECT_EQ(Outcome.Refusal, TTMF_Identity_Refusal::Place_Not_Found);
  EXPECT_EQ(Outcome.Chunk, GetParam().Chunk);
  EXPECT_FALSE(Outcome.Reason.empty());
  EXPECT_EQ(Image, Original);

  EXPECT_EQ(TMF_Set_Identity(Image, Name_Request("Still named"), Xor_Key).Done(), GetParam().Name_Still_Written);
  if (GetParam().Name_Still_Written)
  {
    EXPECT_EQ(TMF_Read_Challenge_Header(Image, Xor_Key).Name, "Still named");
  }
  else
  {
    EXPECT_EQ(Image, Original);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Identity, Identity_Damaged_Map,
  testing::Values(
    TDamage_Case{"Password_Chunk", [](TChallenge_Fixture& F) { F.Chunk_Identifier(0x03043029, 0x03043028); },
                 0x03043029, true},
    TDamage_Case{"Parameters_Chunk", [](TChallenge_Fixture& F) { F.Chunk_Identifier(0x03043011, 0x03043012); },
                 0x03043011, true},
    TDamage_Case{"Header_Times",
                 [](TChallenge_Fixture& F) {
                   F.User_Data(THeader_Fixture::Game_Like(F.Header_Xml()).Without(0x03043002).User_Data());
                 },
                 0x03043002, true},
    TDamage_Case{"Header_Identity",
                 [](TChallenge_Fixture& F) {
                   F.User_Data(
                     THeader_Fixture::Game_Like(F.Header_Xml()).Replace(0x03043003, {5, 3, 0, 0, 0}).User_Data());
                 },
                 0x03043003, false},
    TDamage_Case{"Description",
                 [](TChallenge_Fixture& F) {
                   F.User_Data(THeader_Fixture::Game_Like(F.Header_Xml()).Without(0x03043005).User_Data());
                 },
                 0x03043005, false}),
  [](const auto& Info) { return std::string(Info.param.What); });
}

namespace
{
// A body size that says more than the image holds: the sizes cannot grow with the body, so nothing
// is written (the fuzzer found the edit reading before the image for it).
TEST(Identity, A_Body_Size_Past_The_Image_Is_Refused)
{
  TFlexible_Byte_Array Image = Game_Like_Map().Expanded_Image(Xor_Key);
  const std::uint32_t Sizes_Offset = Gbx_Read_Block_Address_List(Image, Xor_Key).Sizes_Offset;
  std::uint32_t Cursor = Sizes_Offset;
  Write_Cardinal(Image, Cursor, Plain_Cardinal_At(Image, Sizes_Offset, Xor_Key) + 0x10000, false, Xor_Key);
  const TFlexible_Byte_Array Original = Image;
  for (const TTMF_Identity_Request& Request :
       {Name_Request("Longer name"), Medals_Request(27000, 30000, 37000), Uid_Request("BodyPastImage_BodyPastImage")})
  {
    const TTMF_Identity_Outcome Outcome = TMF_Set_Identity(Image, Request, Xor_Key);
    EXPECT_EQ(Outcome.Refusal, TTMF_Identity_Refusal::Place_Not_Found);
    EXPECT_EQ(Outcome.Reason, "the image does not hold the body its size field gives");
    EXPECT_EQ(Image, Original);
  }
}
}
