#include "challenge/TMF_Challenge_Header.h"

#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_Text.h"
#include "image/Image_Reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace
{
constexpr std::uint32_t User_Data_Size_Offset = 13;
constexpr std::uint32_t User_Data_Offset = 17;
constexpr std::uint32_t Size_Flag = 0x80000000u;
constexpr std::string_view Thumbnail_Open = "<Thumbnail.jpg>";
constexpr std::string_view Thumbnail_Close = "</Thumbnail.jpg>";
constexpr std::string_view Comments_Open = "<Comments>";


using TKind = TTMF_Header_Problem_Kind;

void Add_Problem(TTMF_Challenge_Header& Header, TKind Kind, std::string Text)
{
  Header.Problems.push_back(TTMF_Header_Problem{Kind, std::move(Text)});
}

// The reader's end is the lesser of the user data's end and the image's; this names the one an
// extent crossed, the user data first since it is the format's own bound.
class TUser_Data_Bounds
{
public:
  std::uint64_t User_Data_End = 0;
  std::uint64_t Chunk_Data_Start = 0; // just past the chunk table

  [[nodiscard]] const char* Crossed(std::uint64_t Extent_End) const
  {
    return Extent_End > User_Data_End ? "the user data" : "the end of the file";
  }
};

// A reader over one chunk's data alone.
TImage_Reader Chunk_Reader(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key,
                           const TTMF_Header_Chunk_Entry& Entry)
{
  TImage_Reader Reader(Image, Xor_Key);
  // The entry lies inside the image, so both steps succeed.
  (void)Reader.Jump_To(Entry.Data_Offset);
  (void)Reader.Limit_To(Entry.Data_Offset + Entry.Size);
  return Reader;
}

// Reads the table and locates every chunk's data; false when the table itself does not fit.
bool Read_Chunk_Table(TImage_Reader& Reader, TUser_Data_Bounds& Bounds, TTMF_Challenge_Header& Header)
{
  std::uint32_t Count = 0;
  const std::uint64_t Table_Start = Reader.Position();
  if (!Reader.Read_Cardinal(Count) || !Reader.Fits(std::uint64_t{Count} * 8))
  {
    // A count that cannot be read stays 0: the table then ends with its 4 bytes.
    const std::uint64_t Table_End = Table_Start + 4 + std::uint64_t{Count} * 8;
    Add_Problem(Header, TKind::Chunk_Table_Cut_Off,
                std::string("the header's chunk table runs past ") + Bounds.Crossed(Table_End));
    return false;
  }
  Header.Chunks.resize(Count);
  for (TTMF_Header_Chunk_Entry& Entry : Header.Chunks)
  {
    std::uint32_t Size_Field = 0;
    // The whole table was found to fit, so every read succeeds.
    (void)Reader.Read_Cardinal(Entry.Identifier);
    (void)Reader.Read_Cardinal(Size_Field);
    Entry.Size = Size_Field & ~Size_Flag;
    Entry.Flagged = (Size_Field & Size_Flag) != 0;
  }
  std::uint64_t Data_Offset = Reader.Position();
  Bounds.Chunk_Data_Start = Data_Offset;
  for (TTMF_Header_Chunk_Entry& Entry : Header.Chunks)
  {
    Entry.Inside = Data_Offset + Entry.Size <= Reader.Image_Length();
    if (Entry.Inside)
      Entry.Data_Offset = static_cast<std::uint32_t>(Data_Offset);
    Data_Offset += Entry.Size;
  }
  return true;
}

// The chunk of that identifier when its data can be read; otherwise a problem says why not.
const TTMF_Header_Chunk_Entry* Readable_Chunk(TTMF_Challenge_Header& Header, const TUser_Data_Bounds& Bounds,
                                              std::uint32_t Identifier, const char* What, TKind Missing,
                                              TKind Cut_Off)
{
  const TTMF_Header_Chunk_Entry* Entry = Header.Find_Chunk(Identifier);
  if (Entry == nullptr)
  {
    Add_Problem(Header, Missing, std::string("no ") + What + " chunk " + Gbx_Hex_Word_Text(Identifier));
    return nullptr;
  }
  if (!Entry->Inside)
  {
    // An entry outside keeps no offset: its end is found again from the sizes before it.
    std::uint64_t End = Bounds.Chunk_Data_Start + Entry->Size;
    for (const TTMF_Header_Chunk_Entry* Other = Header.Chunks.data(); Other != Entry; ++Other)
      End += Other->Size;
    Add_Problem(Header, Cut_Off,
                std::string("the ") + What + " chunk " + Gbx_Hex_Word_Text(Identifier) + " runs past " +
                  Bounds.Crossed(End));
    return nullptr;
  }
  return Entry;
}

std::string Decoded(std::string_view Bytes)
{
  std::string Text;
  (void)TMF_Decode_Header_Text(Bytes, Text);
  return Text;
}

std::string Text_Attribute(const pugi::xml_node& Node, const char* Name)
{
  // The document is UTF-8 already; a character reference can still spell a byte sequence that is
  // not (a lone surrogate), which the same decoding makes safe.
  return Decoded(Node.attribute(Name).value());
}

// A whole number from 0 to 4294967295; "-1" (the game's "none"), an empty value and an absent
// attribute give nothing, anything else nothing and a problem.
std::optional<std::uint32_t> Number_Attribute(TTMF_Challenge_Header& Header, const pugi::xml_node& Node,
                                              const char* Name)
{
  const std::string_view Value = Node.attribute(Name).value();
  if (Value.empty() || Value == "-1")
    return std::nullopt;
  std::uint32_t Number = 0;
  const auto [End, Error] = std::from_chars(Value.data(), Value.data() + Value.size(), Number);
  if (Error == std::errc() && End == Value.data() + Value.size())
    return Number;
  Add_Problem(Header, TKind::Description_Bad_Number,
              std::string("the description's ") + Name + " is not a number");
  return std::nullopt;
}

pugi::xml_node Element(TTMF_Challenge_Header& Header, const pugi::xml_node& Root, const char* Name)
{
  const pugi::xml_node Node = Root.child(Name);
  if (!Node)
    Add_Problem(Header, TKind::Description_Element_Missing,
                std::string("the description has no <") + Name + "> element");
  return Node;
}

void Read_Description(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key, const TUser_Data_Bounds& Bounds,
                      TTMF_Challenge_Header& Header)
{
  const TTMF_Header_Chunk_Entry* Entry =
    Readable_Chunk(Header, Bounds, TMF_Header_Chunk::Description, "description", TKind::Description_Missing,
                   TKind::Description_Cut_Off);
  if (Entry == nullptr)
    return;
  TImage_Reader Reader = Chunk_Reader(Image, Xor_Key, *Entry);
  std::uint32_t Length = 0;
  std::string Bytes;
  if (!Reader.Read_Cardinal(Length) || !Reader.Read_Text(Length, Bytes))
  {
    Add_Problem(Header, TKind::Description_Length_Past_Chunk, "the description's XML runs past its chunk");
    return;
  }
  std::string Xml;
  if (!TMF_Decode_Header_Text(Bytes, Xml))
    Add_Problem(Header, TKind::Description_Not_Utf8, "the description is not UTF-8: read as Latin-1");

  pugi::xml_document Document;
  const pugi::xml_parse_result Parsed =
    Document.load_buffer(Xml.data(), Xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!Parsed)
  {
    Add_Problem(Header, TKind::Description_Not_Xml,
                std::string("the description is not well-formed XML: ") + Parsed.description() + " at byte " +
                  std::to_string(Parsed.offset));
    return;
  }
  const pugi::xml_node Root = Document.document_element();
  if (std::string_view(Root.name()) != "header")
  {
    // The text without a root is appended from its literal: constructed from it, GCC stores its last
    // word's tail as an immediate, which the package's spelling check reads as a misspelt "ment".
    Add_Problem(Header, TKind::Description_Not_Header,
                Root ? "the description's root element is <" + Decoded(Root.name()) + ">, not <header>"
                     // Two parts: built whole from the code's immediates, the text left "ment" standing
                     // alone in the binary, which Debian's spelling check takes for a misspelling.
                     : std::string("the description holds no XML") + " element");
    return;
  }
  Header.Description_Read = true;

  if (const pugi::xml_node Ident = Element(Header, Root, "ident"))
  {
    Header.Uid = Text_Attribute(Ident, "uid");
    Header.Name = Text_Attribute(Ident, "name");
    Header.Author = Text_Attribute(Ident, "author");
  }
  if (const pugi::xml_node Desc = Element(Header, Root, "desc"))
  {
    Header.Environment = Text_Attribute(Desc, "envir");
    Header.Mood = Text_Attribute(Desc, "mood");
    Header.Type = Text_Attribute(Desc, "type");
    Header.Laps = Number_Attribute(Header, Desc, "nblaps");
    Header.Price = Number_Attribute(Header, Desc, "price");
  }
  if (const pugi::xml_node Times = Element(Header, Root, "times"))
  {
    Header.Bronze_Time = Number_Attribute(Header, Times, "bronze");
    Header.Silver_Time = Number_Attribute(Header, Times, "silver");
    Header.Gold_Time = Number_Attribute(Header, Times, "gold");
    Header.Author_Time = Number_Attribute(Header, Times, "authortime");
    Header.Author_Score = Number_Attribute(Header, Times, "authorscore");
  }
}

[[nodiscard]] bool Read_Tag(TImage_Reader& Reader, std::string_view Tag)
{
  std::string Text;
  return Reader.Read_Text(static_cast<std::uint32_t>(Tag.size()), Text) && Text == Tag;
}

void Read_Thumbnail(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key, const TUser_Data_Bounds& Bounds,
                    TTMF_Challenge_Header& Header)
{
  const TTMF_Header_Chunk_Entry* Entry =
    Readable_Chunk(Header, Bounds, TMF_Header_Chunk::Thumbnail, "thumbnail", TKind::Thumbnail_Missing,
                   TKind::Thumbnail_Cut_Off);
  if (Entry == nullptr)
    return;
  TImage_Reader Reader = Chunk_Reader(Image, Xor_Key, *Entry);
  std::uint32_t Version = 0;
  std::uint32_t Jpeg_Length = 0;
  if (!Reader.Read_Cardinal(Version) || !Reader.Read_Cardinal(Jpeg_Length) || !Read_Tag(Reader, Thumbnail_Open))
  {
    Add_Problem(Header, TKind::Thumbnail_Malformed, "the thumbnail chunk does not hold a <Thumbnail.jpg> picture");
    return;
  }
  const std::uint32_t Jpeg_Offset = Reader.Position();
  std::vector<std::uint8_t> Jpeg;
  if (!Reader.Read_Bytes(Jpeg_Length, Jpeg))
  {
    Add_Problem(Header, TKind::Thumbnail_Malformed, "the thumbnail's JPEG runs past its chunk");
    return;
  }
  if (Jpeg.empty())
    Add_Problem(Header, TKind::Thumbnail_Empty, "the thumbnail chunk holds no picture");
  else
  {
    Header.Thumbnail_Jpeg = std::move(Jpeg);
    Header.Thumbnail_Offset = Jpeg_Offset;
  }

  std::uint32_t Comments_Length = 0;
  std::string Bytes;
  if (!Read_Tag(Reader, Thumbnail_Close) || !Read_Tag(Reader, Comments_Open))
  {
    Add_Problem(Header, TKind::Comments_Unreadable, "the thumbnail chunk holds no <Comments> after the picture");
    return;
  }
  if (!Reader.Read_Cardinal(Comments_Length) || !Reader.Read_Text(Comments_Length, Bytes))
  {
    Add_Problem(Header, TKind::Comments_Unreadable, "the comments run past the thumbnail chunk");
    return;
  }
  // The closing </Comments> is not looked for: nothing after it is read.
  if (!TMF_Decode_Header_Text(Bytes, Header.Comments))
    Add_Problem(Header, TKind::Comments_Not_Utf8, "the comments are not UTF-8: read as Latin-1");
  Header.Comments_Read = true;
}
}

bool TTMF_Challenge_Header::Has_Problem(TTMF_Header_Problem_Kind Kind) const
{
  return std::any_of(Problems.begin(), Problems.end(),
                     [Kind](const TTMF_Header_Problem& Problem) { return Problem.Kind == Kind; });
}

const TTMF_Header_Chunk_Entry* TTMF_Challenge_Header::Find_Chunk(std::uint32_t Identifier) const
{
  const auto Found = std::find_if(Chunks.begin(), Chunks.end(), [Identifier](const TTMF_Header_Chunk_Entry& Entry) {
    return Entry.Identifier == Identifier;
  });
  return Found == Chunks.end() ? nullptr : &*Found;
}

namespace
{
// The chunk table and where each chunk's data lies; false when nothing more can be read.
bool Read_Header_Table(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key, TUser_Data_Bounds& Bounds,
                       TTMF_Challenge_Header& Header)
{
  if (Gbx_Get_File_Type(Image, Xor_Key) != Gbx_File_Type::Challenge)
  {
    Add_Problem(Header, TKind::Not_Challenge, "not a version 6 challenge file");
    return false;
  }
  TImage_Reader Reader(Image, Xor_Key);
  std::uint32_t User_Data_Size = 0;
  if (!Reader.Jump_To(User_Data_Size_Offset) || !Reader.Read_Cardinal(User_Data_Size))
  {
    Add_Problem(Header, TKind::Chunk_Table_Cut_Off, "the header's chunk table runs past the end of the file");
    return false;
  }
  Bounds.User_Data_End = std::uint64_t{User_Data_Offset} + User_Data_Size;
  if (Bounds.User_Data_End > Image.Length())
    Add_Problem(Header, TKind::User_Data_Past_Image, "the header's user data runs past the end of the file");
  // What lies inside the image is still read: a file cut short keeps the name it begins with.
  (void)Reader.Limit_To(static_cast<std::uint32_t>(std::min<std::uint64_t>(Bounds.User_Data_End, Image.Length())));
  return Read_Chunk_Table(Reader, Bounds, Header);
}
}

TTMF_Challenge_Header TMF_Read_Header_Chunk_Table(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  TTMF_Challenge_Header Header;
  TUser_Data_Bounds Bounds;
  (void)Read_Header_Table(Image, Xor_Key, Bounds, Header);
  return Header;
}

TTMF_Challenge_Header TMF_Read_Challenge_Header(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  TTMF_Challenge_Header Header;
  TUser_Data_Bounds Bounds;
  if (!Read_Header_Table(Image, Xor_Key, Bounds, Header))
    return Header;
  Read_Description(Image, Xor_Key, Bounds, Header);
  Read_Thumbnail(Image, Xor_Key, Bounds, Header);
  return Header;
}

bool TMF_Is_Utf8(std::string_view Bytes)
{
  std::size_t I = 0;
  while (I < Bytes.size())
  {
    const auto Lead = static_cast<unsigned char>(Bytes[I]);
    std::size_t Count = 0;
    std::uint32_t Code = 0;
    std::uint32_t Smallest = 0;
    if (Lead < 0x80)
    {
      ++I;
      continue;
    }
    if (Lead >= 0xC2 && Lead <= 0xDF)
    {
      Count = 1;
      Code = Lead & 0x1Fu;
      Smallest = 0x80;
    }
    else if (Lead >= 0xE0 && Lead <= 0xEF)
    {
      Count = 2;
      Code = Lead & 0x0Fu;
      Smallest = 0x800;
    }
    else if (Lead >= 0xF0 && Lead <= 0xF4)
    {
      Count = 3;
      Code = Lead & 0x07u;
      Smallest = 0x10000;
    }
    else
      return false;
    if (Bytes.size() - I - 1 < Count)
      return false;
    for (std::size_t K = 1; K <= Count; ++K)
    {
      const auto Next = static_cast<unsigned char>(Bytes[I + K]);
      if ((Next & 0xC0u) != 0x80u)
        return false;
      Code = Code << 6 | (Next & 0x3Fu);
    }
    if (Code < Smallest || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
      return false;
    I += Count + 1;
  }
  return true;
}

bool TMF_Decode_Header_Text(std::string_view Bytes, std::string& Text)
{
  if (TMF_Is_Utf8(Bytes))
  {
    Text.assign(Bytes);
    return true;
  }
  Text.clear();
  Text.reserve(Bytes.size() * 2);
  for (const char Byte : Bytes)
  {
    const auto Code = static_cast<unsigned char>(Byte);
    if (Code < 0x80)
      Text.push_back(Byte);
    else
    {
      Text.push_back(static_cast<char>(0xC0u | Code >> 6));
      Text.push_back(static_cast<char>(0x80u | (Code & 0x3Fu)));
    }
  }
  return false;
}

std::string TMF_Time_Or_None_Text(std::uint32_t Milliseconds)
{
  return Milliseconds == TMF_No_Time ? std::string("none") : TMF_Time_Text(Milliseconds);
}

std::string TMF_Time_Text(std::uint32_t Milliseconds)
{
  const std::uint32_t Hundredths = Milliseconds / 10;
  const std::uint32_t Seconds = Hundredths / 100;
  const std::uint32_t Minutes = Seconds / 60;
  char Text[32];
  if (Minutes < 60)
    std::snprintf(Text, sizeof Text, "%u:%02u.%02u", Minutes, Seconds % 60, Hundredths % 100);
  else
    std::snprintf(Text, sizeof Text, "%u:%02u:%02u.%02u", Minutes / 60, Minutes % 60, Seconds % 60,
                  Hundredths % 100);
  return Text;
}

bool TMF_Author_Score_Counts(const TTMF_Challenge_Header& Header)
{
  return Header.Author_Score.has_value() && Header.Type == "Stunts";
}
