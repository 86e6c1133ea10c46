#pragma once

#include "Header_Fixture.h"

#include "challenge/TMF_Block_Edit.h"
#include "image/Base_Structure.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Builds synthetic challenges for tests: the expanded image exactly as Gbx_Unpack makes it
// (header, body laid out the way the block walk reads it, the 3 final bytes 11 00 00, and
// both size fields agreeing: compressed = uncompressed + 3), and the facts a walk of it must
// find. Typical use:
//
//   TChallenge_Fixture Fixture;
//   Fixture.Environment("Alpine").Add_Block("RoadMain", {0, 5, 1, 9}).Add_Block("RoadMain", {1, 6, 1, 9});
//   TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
//   TChallenge_Fixture_Facts Facts = Fixture.Facts();   // Facts.Block_Offsets, Facts.String_Table...
//
// Save it as a real file with Gbx_Save_File(Name, Image, 0, Xor_Key), or take Plain_File() (as the
// editor writes it) or Game_File() (as the game writes it).
//
// By default the body's fixed stretches are patterns that the walk steps over by position. Game_Like()
// writes them as the game does instead, with every copy of the map's facts agreeing:
//
//   TChallenge_Fixture Fixture;
//   Fixture.Game_Like().Add_Block("StadiumRoadMainCheckpoint", {0, 5, 1, 9});  // a map check finds nothing
//   Fixture.Checkpoint_List({{4, 1, 9}});                                      // ...now a stale list
//
// the header's user data (THeader_Fixture::Game_Like of Header_Xml(), unless User_Data gave one), the
// parameters 0x03043011 with the medal times, the skippable chunks 0x03043017 (the checkpoint list the
// blocks give), 0x018, 0x019 and 0x01C, the map chunk's UID flagged 0x8000, name, size, unlock flag
// and version, and after the block list the chunks 0x03043021 to 0x0304302A (no clips, the password
// chunk with the CRC its rule gives, TMF_Password_Crc) and the end marker.

// How one indexed string is written. A plain text (the implicit conversion) is written as a new
// string the first time that text is met in the challenge, and as a back-reference to the
// entry that first holds it afterwards, just as the game writes its names.
class TFixture_String
{
public:
  enum class TForm
  {
    Automatic,       // new the first time the text is met, back-reference afterwards
    New,             // always a new string, even when the table already holds the text
    Back_Reference,  // the index word Index, whatever the table holds
    Raw_Value        // the 32-bit value Index as it is (e.g. 0xFFFFFFFF), nothing after it; an index
                     // word of 0 is read by the walk as a new string's start, so avoid it
  };

  TFixture_String(const char* Text) : Text(Text) {}
  TFixture_String(std::string Text) : Text(std::move(Text)) {}

  [[nodiscard]] static TFixture_String New_String(std::string Text, std::uint16_t Flags = 0x4000);
  [[nodiscard]] static TFixture_String Back_Reference(std::uint16_t Index, std::uint16_t Flags = 0x4000);
  // FF FF FF FF: among the leading strings an empty entry; anywhere else a back-reference to 65535.
  [[nodiscard]] static TFixture_String Empty_Entry();
  [[nodiscard]] static TFixture_String Raw(std::uint32_t Value);

  std::string Text;
  TForm Form = TForm::Automatic;
  std::uint32_t Index = 0;      // for Back_Reference (16 bits used) and Raw_Value
  std::uint16_t Flags = 0x4000;
};

// One path group of a skin node: First empty writes the 4-byte empty form (a 0 length);
// otherwise two length-prefixed texts.
class TFixture_Path_Group
{
public:
  std::string First;
  std::string Second;
};

// A block skin node (class 0x03059000) after an author and its node reference.
class TFixture_Skin
{
public:
  std::string Skin_Text = "Skins\\Any\\Advertisement\\Fixture.dds";
  TFixture_Path_Group First_Group;
  TFixture_Path_Group Second_Group;
};

// What a walk of the built image must find when it reads the image as it was built. A test
// that builds a misleading image on purpose (an author that fails the author test, a forced
// value 0x03043021, a wrong block count) checks its own expectations instead.
class TChallenge_Fixture_Facts
{
public:
  std::uint32_t Sizes_Offset = 0;            // 25 + V
  std::uint32_t Body_Offset = 0;             // 33 + V
  std::string Environment;                   // as resolved; empty for a reference past the table
  std::vector<std::string> String_Table;     // entry 0 "null", then every new string in reading order
  std::uint32_t First_Block_Name_Index = 0;
  std::vector<std::uint32_t> Block_Last_String_Index;
  std::vector<std::uint32_t> Block_Offsets;       // offset of each block's name
  std::vector<std::uint32_t> Block_Bytes_Offsets;  // offset of each block's eight bytes
  std::vector<std::string> Block_Names;            // as resolved; empty for a reference past the table
  // Game-like only: the image offset of each body chunk's identifier written, and the list of
  // checkpoints the blocks give (the rule's, whatever Checkpoint_List wrote).
  std::map<std::uint32_t, std::uint32_t> Chunk_Offsets;
  std::vector<std::array<std::uint32_t, 3>> Checkpoints;
};

// One checkpoint list entry: a block's three coordinate bytes in record order, widened.
using TFixture_Checkpoint = std::array<std::uint32_t, 3>;

class TChallenge_Fixture
{
public:
  // Size V of the header's user data (default 24), filled with a fixed pattern.
  TChallenge_Fixture& User_Data_Size(std::uint32_t Size);
  // The header's user data itself, e.g. THeader_Fixture's (V is its size).
  TChallenge_Fixture& User_Data(std::vector<std::uint8_t> Bytes);

  // The N1 strings at the start of the body. Default: "StadiumCar", Empty_Entry(), "Nadeo".
  TChallenge_Fixture& Leading_Strings(std::vector<TFixture_String> Strings);

  // The triple before the environment's stretch: first (map identifier), environment, author.
  // Defaults "FixtureMapUid0000000000000", "Stadium", "fixture_author".
  TChallenge_Fixture& Map_Identifier(TFixture_String Text);
  TChallenge_Fixture& Environment(TFixture_String Name);
  TChallenge_Fixture& Map_Author(TFixture_String Text);
  // The second triple. Defaults "Day", "Stadium", "Nadeo".
  TChallenge_Fixture& Decoration_Strings(TFixture_String First, TFixture_String Second, TFixture_String Third);

  // Appends a block: its name and its eight bytes (direction, X, Z, Y, four variation bytes).
  TChallenge_Fixture& Add_Block(TFixture_String Name, TTMF_Block_Bytes Bytes = {});
  // Gives the last block added an author (default "Nadeo") and the 4-byte node reference after
  // it; with a skin, a skin node follows. Both need a block added first.
  TChallenge_Fixture& With_Author(TFixture_String Author = "Nadeo");
  TChallenge_Fixture& With_Skin(TFixture_Skin Skin = {}, TFixture_String Author = "Nadeo");
  // Gives the last block added an author and the index of a skin node written before (skins are
  // numbered 1, 2, ... in the order With_Skin gives them): the 4-byte form of a shared skin.
  TChallenge_Fixture& With_Skin_Reference(std::uint32_t Node, TFixture_String Author = "Nadeo");
  // The header's node count (default 2).
  TChallenge_Fixture& Node_Count(std::uint32_t Count);
  // Plain bytes written right after the last block added (after its author and skin), or
  // before the first block when none was added yet.
  TChallenge_Fixture& Raw_Bytes(std::vector<std::uint8_t> Plain);

  // The block count written, in place of the number of blocks added.
  TChallenge_Fixture& Block_Count(std::uint32_t Count);
  // Whether the chunk identifier 0x03043021 and a few bytes follow the block list (default true).
  TChallenge_Fixture& End_Chunk(bool Present);

  // Writes the body's chunks and the header as the game does (see above). Every setter below
  // applies to a game-like fixture only.
  TChallenge_Fixture& Game_Like();
  // The map's name as 0x0304301F stores it (UTF-8, may begin with a BOM, which the header's XML
  // leaves out). Default "Fixture stepped-over text", also in a fixture that is not game-like.
  TChallenge_Fixture& Map_Name(std::string Name_Bytes);
  // The medal times of 0x03043011 and of the default header, in milliseconds, 0xFFFFFFFF for none.
  // Default 38030, 29190, 25870, 24540.
  TChallenge_Fixture& Medal_Times(std::array<std::uint32_t, 4> Bronze_Silver_Gold_Author);
  // The map size x, height, z of 0x0304301F. Default 32, 32, 32.
  TChallenge_Fixture& Map_Size(std::array<std::uint32_t, 3> Size);
  // The checkpoint list written, in place of the one the blocks give.
  TChallenge_Fixture& Checkpoint_List(std::vector<TFixture_Checkpoint> Entries);
  // The 16 hash bytes of 0x03043029 (default all 0) and its CRC in place of the rule's.
  TChallenge_Fixture& Password_Hash(std::array<std::uint8_t, 16> Hash);
  TChallenge_Fixture& Password_Crc(std::uint32_t Crc);
  // The data written after the size of a skippable chunk (0x03043017, 0x018, 0x019, 0x01C or
  // 0x029), in place of its own: a chunk damaged in any way.
  TChallenge_Fixture& Chunk_Data(std::uint32_t Identifier, std::vector<std::uint8_t> Data);
  // Writes Written where the identifier Identifier belongs (0x0304300D to 0x0304302A, or the end
  // marker 0xFACADE01).
  TChallenge_Fixture& Chunk_Identifier(std::uint32_t Identifier, std::uint32_t Written);
  // Makes 0x03043021 refer to an intro clip, whose node (a few bytes no reader steps through) follows it.
  TChallenge_Fixture& With_Clip();
  // The description XML the default game-like header holds: the map's UID, name (without a BOM),
  // author, environment and medal times, as they stand when called.
  [[nodiscard]] THeader_Fixture_Xml Header_Xml() const;

  [[nodiscard]] std::vector<std::uint8_t> Plain_Expanded() const;
  [[nodiscard]] TFlexible_Byte_Array Expanded_Image(std::uint8_t Xor_Key) const;
  // The plain bytes of a file holding the same challenge, its body packed as literal runs (one
  // long run; a body of 0 bytes has none). Gbx_Unpack turns it into Expanded_Image.
  [[nodiscard]] std::vector<std::uint8_t> Plain_File() const;
  // The plain bytes of a file holding the same challenge as the game saves it: its body compressed
  // by liblzo2's lzo1x_1_compress. Gbx_Unpack refuses it (2201); expanded, it is Expanded_Image.
  [[nodiscard]] std::vector<std::uint8_t> Game_File() const;
  [[nodiscard]] TChallenge_Fixture_Facts Facts() const;

private:
  class TBlock
  {
  public:
    TFixture_String Name;
    TTMF_Block_Bytes Bytes{};
    std::optional<TFixture_String> Author;
    std::optional<TFixture_Skin> Skin;
    std::optional<std::uint32_t> Skin_Reference;
    std::vector<std::uint8_t> Raw_After;
  };

  class TBuilt;
  void Build(TBuilt& Built) const;

  std::uint32_t User_Data_Length = 24;
  std::optional<std::vector<std::uint8_t>> User_Data_Bytes;
  std::vector<TFixture_String> Leading{TFixture_String("StadiumCar"), TFixture_String::Empty_Entry(),
                                       TFixture_String("Nadeo")};
  std::vector<TFixture_String> First_Triple{TFixture_String("FixtureMapUid0000000000000"),
                                            TFixture_String("Stadium"), TFixture_String("fixture_author")};
  std::vector<TFixture_String> Second_Triple{TFixture_String("Day"), TFixture_String("Stadium"),
                                             TFixture_String("Nadeo")};
  std::vector<std::uint8_t> Raw_Before_Blocks;
  std::vector<TBlock> Blocks;
  std::optional<std::uint32_t> Written_Block_Count;
  bool Write_End_Chunk = true;
  std::uint32_t Header_Node_Count = 2;

  bool Game_Like_Chunks = false;
  std::string Name_Bytes = "Fixture stepped-over text";
  std::array<std::uint32_t, 4> Times{38030, 29190, 25870, 24540};
  std::array<std::uint32_t, 3> Size{32, 32, 32};
  std::optional<std::vector<TFixture_Checkpoint>> Written_Checkpoints;
  std::array<std::uint8_t, 16> Hash{};
  std::optional<std::uint32_t> Written_Crc;
  std::map<std::uint32_t, std::vector<std::uint8_t>> Written_Chunk_Data;
  std::map<std::uint32_t, std::uint32_t> Written_Identifiers;
  bool Clip = false;

  [[nodiscard]] std::uint32_t Identifier(std::uint32_t Chunk) const;
  [[nodiscard]] std::vector<TFixture_Checkpoint> Rule_Checkpoints() const;
  [[nodiscard]] std::vector<std::uint8_t> User_Data_Bytes_Written() const;
};

// The block list's lines as the window and korvane-gbx blocks show them, the count line first:
// through TTMF_Block_Lines::Append_Lines, cut at its line ends (a shown line holds none).
[[nodiscard]] std::vector<std::string> Shown_Block_Lines(const TFlexible_Byte_Array& Image,
                                                         const TTMF_Challenge_Block_Address_List& List,
                                                         std::int32_t Size_Delta, std::uint8_t Xor_Key);
