#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds the user data of a challenge's GBX header for tests, as the game writes it: a chunk count,
// the table of identifiers and sizes (top bit set, as the game sets it), then each chunk's data.
// Any part can be made to lie. Typical use:
//
//   THeader_Fixture_Xml Xml;
//   Xml.Name = "$f00Red";
//   const THeader_Fixture Fixture = THeader_Fixture::Game_Like(Xml).Declared_Size(0x03043007, 9999);
//   TFlexible_Byte_Array Image = Stored_Image(Fixture.Plain_File(), Xor_Key);

// The description's XML. Every value is written as it is, bytes above 127 included, except that
// & < > " are escaped; an empty value leaves its attribute out.
class THeader_Fixture_Xml
{
public:
  std::string Uid = "FixtureUid0000000000000000a";
  std::string Name = "$o$f00Fixture $fffMap";
  std::string Author = "fixture_author";
  std::string Environment = "Stadium";
  std::string Mood = "Sunset";
  std::string Type = "Race";
  std::string Laps = "0";
  std::string Price = "1662";
  std::string Bronze = "38030";
  std::string Silver = "29190";
  std::string Gold = "25870";
  std::string Author_Time = "24540";
  std::string Author_Score = "32";

  [[nodiscard]] std::string Text() const;
};

// A time or number of the description as the binary chunks store it: its value, or 0xFFFFFFFF for an
// empty value, -1 (the game's "none") or anything else that is not a 32-bit number.
[[nodiscard]] std::uint32_t Stored_Number(const std::string& Value);

// The data of header chunk 0x03043002 as the game writes it (45 bytes, version 11): need unlock 0,
// the four medal times, the price, lap race, play mode 0, 0, the author score and editor mode 0.
[[nodiscard]] std::vector<std::uint8_t> Times_Chunk_Data(const THeader_Fixture_Xml& Xml);

// The data of header chunk 0x03043003 as the game writes it (version 5): the string table's version
// word 3, the UID (a new string flagged 0x80000000), the environment and the author (new strings
// flagged 0x40000000), the name as a 32-bit length and Name_Bytes (the XML's name, or other bytes,
// e.g. with a BOM), then fixed filler for the fields that follow in real maps.
[[nodiscard]] std::vector<std::uint8_t> Identity_Chunk_Data(const THeader_Fixture_Xml& Xml,
                                                            const std::string& Name_Bytes);
[[nodiscard]] std::vector<std::uint8_t> Identity_Chunk_Data(const THeader_Fixture_Xml& Xml);

// The data of a description chunk: the XML's 32-bit length and its bytes.
[[nodiscard]] std::vector<std::uint8_t> Description_Chunk_Data(const std::string& Xml);

// The data of a thumbnail chunk: version 1, the JPEG's length, <Thumbnail.jpg>, the JPEG,
// </Thumbnail.jpg>, <Comments>, the comments' length and bytes, </Comments>.
[[nodiscard]] std::vector<std::uint8_t> Thumbnail_Chunk_Data(const std::vector<std::uint8_t>& Jpeg,
                                                             const std::string& Comments);

// Bytes that begin and end like a JPEG; no decoder reads them as a picture.
[[nodiscard]] std::vector<std::uint8_t> Fixture_Jpeg_Bytes();

class THeader_Fixture
{
public:
  // The five chunks of every map the game saves, in its order: 0x03043002 and 0x03043003 of Xml's
  // times and identity, 0x03043004, the description of Xml, and the thumbnail.
  [[nodiscard]] static THeader_Fixture Game_Like(const THeader_Fixture_Xml& Xml = {},
                                                 const std::vector<std::uint8_t>& Jpeg = Fixture_Jpeg_Bytes(),
                                                 const std::string& Comments = "Fixture comments");

  // Appends a chunk; Flagged sets the size field's top bit.
  THeader_Fixture& Chunk(std::uint32_t Identifier, std::vector<std::uint8_t> Data, bool Flagged = true);
  // Replaces the data of the chunk of that identifier (its size follows it).
  THeader_Fixture& Replace(std::uint32_t Identifier, std::vector<std::uint8_t> Data);
  THeader_Fixture& Without(std::uint32_t Identifier);
  // Lies: the size field of that chunk, the chunk count, or V, says this instead of the truth.
  THeader_Fixture& Declared_Size(std::uint32_t Identifier, std::uint32_t Size);
  THeader_Fixture& Declared_Count(std::uint32_t Count);
  THeader_Fixture& Declared_User_Data_Size(std::uint32_t Size);

  [[nodiscard]] std::vector<std::uint8_t> User_Data() const;
  // A whole plain challenge file with this user data and an empty body (sizes 0 and 3, then 11 00 00).
  [[nodiscard]] std::vector<std::uint8_t> Plain_File() const;
  // Where the chunk's data begins in Plain_File, going by the real sizes.
  [[nodiscard]] std::uint32_t Data_Offset(std::uint32_t Identifier) const;

private:
  class TChunk
  {
  public:
    std::uint32_t Identifier = 0;
    std::vector<std::uint8_t> Data;
    bool Flagged = true;
    std::optional<std::uint32_t> Declared_Size;
  };

  TChunk& Find(std::uint32_t Identifier);

  std::vector<TChunk> Chunks;
  std::optional<std::uint32_t> Count_Field;
  std::optional<std::uint32_t> User_Data_Size_Field;
};
