/*
 * Builds the user data of a challenge header, and a minimal file around it, from chunks kept in
 * the order they were added. The free functions turn one THeader_Fixture_Xml into the bytes of
 * single chunks, so Game_Like states the same facts both as binary fields and as XML. Nothing is
 * laid out until User_Data runs, and Plain_File wraps its result. The declared sizes and count
 * change only the numbers written, not the bytes they describe, so a test can build a header that
 * contradicts itself.
 */
#include "Header_Fixture.h"

#include "Byte_Literals.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace
{
// Reads each character of Value once, so the ampersand of a replacement is not escaped again. An
// apostrophe stays as it is, because Attribute quotes with double quotes.
std::string Escaped(const std::string& Value)
{
  std::string Text;
  for (const char Letter : Value)
  {
    switch (Letter)
    {
    case '&':
      Text += "&amp;";
      break;
    case '<':
      Text += "&lt;";
      break;
    case '>':
      Text += "&gt;";
      break;
    case '"':
      Text += "&quot;";
      break;
    default:
      Text += Letter;
    }
  }
  return Text;
}

// An empty value drops the whole attribute, leading space included, so a test clears a field to
// leave it out of the XML.
std::string Attribute(const char* Name, const std::string& Value)
{
  return Value.empty() ? std::string() : std::string(" ") + Name + "=\"" + Escaped(Value) + "\"";
}

// Repeats every 32 bytes: Pattern(40, 0x70) runs from 0x70 to 0x8F, then from 0x70 to 0x77.
std::vector<std::uint8_t> Pattern(std::uint32_t Count, std::uint8_t Seed)
{
  std::vector<std::uint8_t> Bytes(Count);
  for (std::uint32_t I = 0; I < Count; ++I)
    Bytes[I] = static_cast<std::uint8_t>(Seed + I % 32);
  return Bytes;
}
}

std::string THeader_Fixture_Xml::Text() const
{
  return "<header type=\"challenge\" version=\"TMc.6\" exever=\"2.11.26\"><ident" + Attribute("uid", Uid) +
         Attribute("name", Name) + Attribute("author", Author) + "/><desc" + Attribute("envir", Environment) +
         Attribute("mood", Mood) + Attribute("type", Type) + Attribute("nblaps", Laps) + Attribute("price", Price) +
         " /><times" + Attribute("bronze", Bronze) + Attribute("silver", Silver) + Attribute("gold", Gold) +
         Attribute("authortime", Author_Time) + Attribute("authorscore", Author_Score) +
         "/><deps><dep file=\"Skins\\Any\\Advertisement\\SignDown.bik\"/></deps></header>";
}

// Gives 0xFFFFFFFF unless the whole text is a decimal number that fits 32 bits: "38030" gives
// 38030, while "", "12a", "-1" and "4294967296" all give 0xFFFFFFFF.
std::uint32_t Stored_Number(const std::string& Value)
{
  std::uint32_t Number = 0xFFFFFFFFu;
  const auto [End, Error] = std::from_chars(Value.data(), Value.data() + Value.size(), Number);
  return Error == std::errc() && End == Value.data() + Value.size() ? Number : 0xFFFFFFFFu;
}

std::vector<std::uint8_t> Times_Chunk_Data(const THeader_Fixture_Xml& Xml)
{
  // The laps field is a flag, not the count: "3" writes 1, and only an empty text or exactly "0"
  // writes 0.
  return Join({{11}, Cardinal_Bytes(0), Cardinal_Bytes(Stored_Number(Xml.Bronze)),
               Cardinal_Bytes(Stored_Number(Xml.Silver)), Cardinal_Bytes(Stored_Number(Xml.Gold)),
               Cardinal_Bytes(Stored_Number(Xml.Author_Time)), Cardinal_Bytes(Stored_Number(Xml.Price)),
               Cardinal_Bytes(Xml.Laps.empty() || Xml.Laps == "0" ? 0 : 1), Cardinal_Bytes(0), Cardinal_Bytes(0),
               Cardinal_Bytes(Stored_Number(Xml.Author_Score)), Cardinal_Bytes(0)});
}

// Name_Bytes is separate from Xml.Name so that the stored name can hold bytes the XML leaves out,
// such as a BOM.
std::vector<std::uint8_t> Identity_Chunk_Data(const THeader_Fixture_Xml& Xml, const std::string& Name_Bytes)
{
  // Writes the text in full each time, even when two texts are equal; the length counts bytes, not
  // characters.
  const auto New_String = [](std::uint32_t Flags, const std::string& Text) {
    return Join({Cardinal_Bytes(Flags), Cardinal_Bytes(static_cast<std::uint32_t>(Text.size())), Text_Bytes(Text)});
  };
  return Join({{5}, Cardinal_Bytes(3), New_String(0x80000000u, Xml.Uid), New_String(0x40000000u, Xml.Environment),
               New_String(0x40000000u, Xml.Author), Cardinal_Bytes(static_cast<std::uint32_t>(Name_Bytes.size())),
               Text_Bytes(Name_Bytes), Pattern(40, 0x70)});
}

std::vector<std::uint8_t> Identity_Chunk_Data(const THeader_Fixture_Xml& Xml)
{
  return Identity_Chunk_Data(Xml, Xml.Name);
}

std::vector<std::uint8_t> Description_Chunk_Data(const std::string& Xml)
{
  return Join({Cardinal_Bytes(static_cast<std::uint32_t>(Xml.size())), Text_Bytes(Xml)});
}

std::vector<std::uint8_t> Thumbnail_Chunk_Data(const std::vector<std::uint8_t>& Jpeg, const std::string& Comments)
{
  // The image size stands before the opening tag and counts the JPEG alone, while the comments'
  // length stands inside their tags.
  return Join({Cardinal_Bytes(1), Cardinal_Bytes(static_cast<std::uint32_t>(Jpeg.size())),
               Text_Bytes("<Thumbnail.jpg>"), Jpeg, Text_Bytes("</Thumbnail.jpg>"), Text_Bytes("<Comments>"),
               Cardinal_Bytes(static_cast<std::uint32_t>(Comments.size())), Text_Bytes(Comments),
               Text_Bytes("</Comments>")});
}

std::vector<std::uint8_t> Fixture_Jpeg_Bytes()
{
  return Join({{0xFF, 0xD8, 0xFF, 0xE0}, Pattern(40, 0x41), {0xFF, 0xD9}});
}

THeader_Fixture THeader_Fixture::Game_Like(const THeader_Fixture_Xml& Xml, const std::vector<std::uint8_t>& Jpeg,
                                           const std::string& Comments)
{
  THeader_Fixture Fixture;
  Fixture.Chunk(0x03043002, Times_Chunk_Data(Xml), false)
    .Chunk(0x03043003, Identity_Chunk_Data(Xml), false)
    .Chunk(0x03043004, Cardinal_Bytes(6), false)
    .Chunk(0x03043005, Description_Chunk_Data(Xml.Text()))
    .Chunk(0x03043007, Thumbnail_Chunk_Data(Jpeg, Comments));
  return Fixture;
}

THeader_Fixture& THeader_Fixture::Chunk(std::uint32_t Identifier, std::vector<std::uint8_t> Data, bool Flagged)
{
  Chunks.push_back(TChunk{Identifier, std::move(Data), Flagged, std::nullopt});
  return *this;
}

// Finds the first match only. The reference points into Chunks, so it must not be kept across a
// call that adds or removes chunks.
THeader_Fixture::TChunk& THeader_Fixture::Find(std::uint32_t Identifier)
{
  const auto Found = std::find_if(Chunks.begin(), Chunks.end(),
                                  [Identifier](const TChunk& Chunk) { return Chunk.Identifier == Identifier; });
  if (Found == Chunks.end())
    throw std::logic_error("the header fixture has no such chunk");
  return *Found;
}

// Keeps the chunk's place, flag and any declared size, which goes on overriding the new data's
// size.
THeader_Fixture& THeader_Fixture::Replace(std::uint32_t Identifier, std::vector<std::uint8_t> Data)
{
  Find(Identifier).Data = std::move(Data);
  return *this;
}

// Removes every chunk with this identifier and, unlike Replace, accepts that there is none.
THeader_Fixture& THeader_Fixture::Without(std::uint32_t Identifier)
{
  Chunks.erase(std::remove_if(Chunks.begin(), Chunks.end(),
                              [Identifier](const TChunk& Chunk) { return Chunk.Identifier == Identifier; }),
               Chunks.end());
  return *this;
}

THeader_Fixture& THeader_Fixture::Declared_Size(std::uint32_t Identifier, std::uint32_t Size)
{
  Find(Identifier).Declared_Size = Size;
  return *this;
}

THeader_Fixture& THeader_Fixture::Declared_Count(std::uint32_t Count)
{
  Count_Field = Count;
  return *this;
}

// Only Plain_File writes this size; User_Data ignores it.
THeader_Fixture& THeader_Fixture::Declared_User_Data_Size(std::uint32_t Size)
{
  User_Data_Size_Field = Size;
  return *this;
}

std::vector<std::uint8_t> THeader_Fixture::User_Data() const
{
  std::vector<std::uint8_t> Bytes = Cardinal_Bytes(Count_Field.value_or(static_cast<std::uint32_t>(Chunks.size())));
  for (const TChunk& Chunk : Chunks)
  {
    const std::uint32_t Size = Chunk.Declared_Size.value_or(static_cast<std::uint32_t>(Chunk.Data.size()));
    // The flag shares the size's word as its top bit: 45 flagged bytes are written as 0x8000002D.
    const std::vector<std::uint8_t> Entry =
      Join({Cardinal_Bytes(Chunk.Identifier), Cardinal_Bytes(Size | (Chunk.Flagged ? 0x80000000u : 0u))});
    Bytes.insert(Bytes.end(), Entry.begin(), Entry.end());
  }
  // A second pass, because the whole table must come before the first chunk's data.
  for (const TChunk& Chunk : Chunks)
    Bytes.insert(Bytes.end(), Chunk.Data.begin(), Chunk.Data.end());
  return Bytes;
}

std::vector<std::uint8_t> THeader_Fixture::Plain_File() const
{
  const std::vector<std::uint8_t> Data = User_Data();
  const std::uint32_t Size = User_Data_Size_Field.value_or(static_cast<std::uint32_t>(Data.size()));
  // The body is empty: an uncompressed size of 0, then a compressed size of 3 for the three
  // closing bytes.
  return Join({{'G', 'B', 'X', 0x06, 0x00, 'B', 'U', 'C', 'R'}, Cardinal_Bytes(Challenge_Class_Id),
               Cardinal_Bytes(Size), Data, Cardinal_Bytes(0), Cardinal_Bytes(0), Cardinal_Bytes(0), Cardinal_Bytes(3),
               {0x11, 0x00, 0x00}});
}

std::uint32_t THeader_Fixture::Data_Offset(std::uint32_t Identifier) const
{
  // Counts from the start of Plain_File: 17 bytes before the user data, 4 for the count, 8 per
  // table entry. With five chunks the first data starts at 61. Real data sizes are added, so
  // declared ones do not shift the result.
  std::uint32_t Offset = 17 + 4 + 8 * static_cast<std::uint32_t>(Chunks.size());
  for (const TChunk& Chunk : Chunks)
  {
    if (Chunk.Identifier == Identifier)
      return Offset;
    Offset += static_cast<std::uint32_t>(Chunk.Data.size());
  }
  throw std::logic_error("the header fixture has no such chunk");
}
