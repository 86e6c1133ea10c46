#include "challenge/TMF_Challenge_Identity.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Description_Edit.h"
#include "challenge/TMF_Map_Checks.h"
#include "image/Image_Reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using TRefusal = TTMF_Identity_Refusal;

constexpr std::uint32_t User_Data_Size_Offset = 13;
constexpr std::uint32_t Chunk_Table_Offset = 21; // the first entry, after the chunk count at 17
constexpr std::uint32_t Size_Flag = 0x80000000u;
constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";
constexpr std::string_view Uid_Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
constexpr std::size_t Shortest_Uid = 25;

std::string_view Without_Mark(std::string_view Name)
{
  if (Name.starts_with(Byte_Order_Mark))
    Name.remove_prefix(Byte_Order_Mark.size());
  return Name;
}

std::string Cardinal_Text(std::uint32_t Value)
{
  std::string Text(4, '\0');
  for (std::size_t Place = 0; Place < 4; ++Place)
    Text[Place] = static_cast<char>(Value >> (8 * Place) & 0xFFu);
  return Text;
}

// A new string as an indexed string writes it: index 0 with Flags, the length, the bytes.
std::string New_String_Text(std::uint32_t Flags, std::string_view Text)
{
  return Cardinal_Text(Flags << 16) + Cardinal_Text(static_cast<std::uint32_t>(Text.size())) + std::string(Text);
}

// A name stored in a binary place: the new name, after the mark when the old one had it.
std::string Length_Prefixed_Name(std::string_view Old_Name, std::string_view New_Name)
{
  const std::string Name =
    (Old_Name.starts_with(Byte_Order_Mark) ? std::string(Byte_Order_Mark) : std::string()) + std::string(New_Name);
  return Cardinal_Text(static_cast<std::uint32_t>(Name.size())) + Name;
}

// One stretch of the image replaced: Old_Length stored bytes from Offset give way to Plain.
class TSplice
{
public:
  std::uint32_t Offset = 0;
  std::uint32_t Old_Length = 0;
  std::string Plain;

  [[nodiscard]] std::int64_t Change() const { return std::int64_t(Plain.size()) - Old_Length; }
};

// Sorts the splices by offset; false when two overlap or one does not lie inside the image, which
// places the readers found in a well-formed map never do.
bool Sort_Splices(std::vector<TSplice>& Splices, std::uint32_t Image_Length)
{
  std::sort(Splices.begin(), Splices.end(),
            [](const TSplice& Left, const TSplice& Right) { return Left.Offset < Right.Offset; });
  std::uint64_t End = 0;
  for (const TSplice& Splice : Splices)
  {
    if (Splice.Offset < End)
      return false;
    End = std::uint64_t{Splice.Offset} + Splice.Old_Length;
  }
  return End <= Image_Length;
}

// The image with every splice made; the splices are sorted and fit (Sort_Splices). The bytes between
// them are copied as stored.
TFlexible_Byte_Array Spliced(const TFlexible_Byte_Array& Image, const std::vector<TSplice>& Splices,
                             std::uint8_t Xor_Key, std::uint32_t New_Length)
{
  TFlexible_Byte_Array Result;
  Result.Set_Length_For_Overwrite(New_Length);
  std::uint8_t* Out = Result.Data();
  std::uint32_t Copied = 0;
  for (const TSplice& Splice : Splices)
  {
    std::memcpy(Out, Image.Data() + Copied, Splice.Offset - Copied);
    Out += Splice.Offset - Copied;
    Xor_Copy_Bytes(Splice.Plain.data(), Out, Splice.Plain.size(), Xor_Key);
    Out += Splice.Plain.size();
    Copied = Splice.Offset + Splice.Old_Length;
  }
  std::memcpy(Out, Image.Data() + Copied, Image.Length() - Copied);
  return Result;
}

TTMF_Identity_Outcome Refused(TRefusal Refusal)
{
  TTMF_Identity_Outcome Outcome;
  Outcome.Refusal = Refusal;
  return Outcome;
}

TTMF_Identity_Outcome Not_Found(std::uint32_t Chunk, std::string Reason)
{
  TTMF_Identity_Outcome Outcome = Refused(TRefusal::Place_Not_Found);
  Outcome.Chunk = Chunk;
  Outcome.Reason = std::move(Reason);
  return Outcome;
}

// The description's XML as it lies in its chunk: the length field at the chunk's first byte, then
// the text.
class TDescription_Place
{
public:
  std::size_t Table_Index = 0;
  TTMF_Header_Chunk_Entry Entry;
  std::string Xml;
};

std::optional<TDescription_Place> Find_Description(const TFlexible_Byte_Array& Image,
                                                   const TTMF_Challenge_Chunks& Chunks, std::uint8_t Xor_Key,
                                                   std::string& Reason)
{
  const auto Found = std::find_if(Chunks.Header_Chunks.begin(), Chunks.Header_Chunks.end(),
                                  [](const TTMF_Header_Chunk_Entry& Entry) {
                                    return Entry.Identifier == TMF_Header_Chunk::Description;
                                  });
  if (Found == Chunks.Header_Chunks.end())
  {
    Reason = "no header chunk " + TMF_Chunk_Name(TMF_Header_Chunk::Description);
    return std::nullopt;
  }
  TDescription_Place Place;
  Place.Table_Index = static_cast<std::size_t>(Found - Chunks.Header_Chunks.begin());
  Place.Entry = *Found;
  TImage_Reader Reader(Image, Xor_Key);
  std::uint32_t Length = 0;
  if (!Place.Entry.Inside || !Reader.Jump_To(Place.Entry.Data_Offset) ||
      !Reader.Limit_To(Place.Entry.Data_Offset + Place.Entry.Size) || !Reader.Read_Cardinal(Length) ||
      !Reader.Read_Text(Length, Place.Xml))
  {
    Reason = "the description's XML runs past its chunk";
    return std::nullopt;
  }
  return Place;
}

// The places an edit writes, each found, or the outcome that says which was not.
class TPlaces
{
public:
  TTMF_Challenge_Chunks Chunks;
  TDescription_Place Description;
  TTMF_Challenge_Header Header; // the description as read, for its author time
};

std::optional<TTMF_Identity_Outcome> Find_Places(const TFlexible_Byte_Array& Image,
                                                 const TTMF_Identity_Request& Request, std::uint8_t Xor_Key,
                                                 TPlaces& Places)
{
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  Places.Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
  const TTMF_Challenge_Chunks& Chunks = Places.Chunks;
  if (!Chunks.Header_Table.Found)
    return Not_Found(0, Chunks.Header_Table.Absent_Reason);
  // Every edit writes the body, whose two size fields then grow with it: they must hold what the
  // image holds.
  if (Chunks.Body_Offset == 0)
    return Not_Found(0, "the image does not hold the body its size field gives");
  std::string Reason;
  const std::optional<TDescription_Place> Description = Find_Description(Image, Chunks, Xor_Key, Reason);
  if (!Description)
    return Not_Found(TMF_Header_Chunk::Description, Reason);
  Places.Description = *Description;
  Places.Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  if (!Places.Header.Description_Read)
    return Not_Found(TMF_Header_Chunk::Description,
                     "the description in header chunk 0x03043005 does not read as the game's XML");

  const auto Needed = [](const TTMF_Found& Part, std::uint32_t Chunk) -> std::optional<TTMF_Identity_Outcome> {
    if (!Part.Found)
      return Not_Found(Chunk, Part.Absent_Reason);
    return std::nullopt;
  };
  if (Request.Name || Request.Uid)
  {
    if (auto Missing = Needed(Chunks.Header_Identity, TMF_Header_Chunk::Identity))
      return Missing;
    if (auto Missing = Needed(Chunks.Map, TMF_Body_Chunk::Map))
      return Missing;
  }
  if (Request.Uid)
  {
    if (auto Missing = Needed(Chunks.Password, TMF_Body_Chunk::Password))
      return Missing;
    // A UID written as a back-reference has no text of its own to replace.
    if (Chunks.Header_Identity.Identity.Uid.Place.Index != 0)
      return Not_Found(TMF_Header_Chunk::Identity, "the UID in header chunk 0x03043003 is not a string of its own");
    if (Chunks.Map.Identity.Uid.Place.Index != 0)
      return Not_Found(TMF_Body_Chunk::Map, "the UID in chunk 0x0304301F is not a string of its own");
  }
  if (Request.Medals)
  {
    if (auto Missing = Needed(Chunks.Header_Times, TMF_Header_Chunk::Times))
      return Missing;
    if (auto Missing = Needed(Chunks.Parameters, TMF_Body_Chunk::Parameters))
      return Missing;
  }
  return std::nullopt;
}

void Add_Medal_Splices(const TTMF_Medal_Times& Place, const TTMF_Medal_Targets& Medals, std::vector<TSplice>& Splices)
{
  Splices.push_back({Place.Offset(TTMF_Medal::Bronze), 4, Cardinal_Text(Medals.Bronze)});
  Splices.push_back({Place.Offset(TTMF_Medal::Silver), 4, Cardinal_Text(Medals.Silver)});
  Splices.push_back({Place.Offset(TTMF_Medal::Gold), 4, Cardinal_Text(Medals.Gold)});
}

void Add_Identity_Splices(const TTMF_Identity_Fields& Identity, const TTMF_Identity_Request& Request,
                          std::vector<TSplice>& Splices)
{
  if (Request.Uid)
  {
    const TGbx_String_Place& Place = Identity.Uid.Place;
    Splices.push_back({Place.Offset, Place.Size, New_String_Text(Place.Flags, *Request.Uid)});
  }
  if (Request.Name)
    Splices.push_back({Identity.Name_Length_Offset, 4 + static_cast<std::uint32_t>(Identity.Name.size()),
                       Length_Prefixed_Name(Identity.Name, *Request.Name)});
}

std::int64_t Change_Of(const std::vector<TSplice>& Splices)
{
  std::int64_t Change = 0;
  for (const TSplice& Splice : Splices)
    Change += Splice.Change();
  return Change;
}

// The size field of table entry Index, grown by Change, keeping its top bit; false when it would
// not fit in 31 bits.
bool Add_Size_Splice(const std::vector<TTMF_Header_Chunk_Entry>& Entries, std::size_t Index, std::int64_t Change,
                     std::vector<TSplice>& Splices)
{
  const TTMF_Header_Chunk_Entry& Entry = Entries[Index];
  const std::int64_t Size = std::int64_t{Entry.Size} + Change;
  if (Size < 0 || Size >= std::int64_t{Size_Flag})
    return false;
  const std::uint32_t Field = static_cast<std::uint32_t>(Size) | (Entry.Flagged ? Size_Flag : 0u);
  Splices.push_back({Chunk_Table_Offset + 8 * static_cast<std::uint32_t>(Index) + 4, 4, Cardinal_Text(Field)});
  return true;
}

std::optional<std::size_t> Table_Index(const std::vector<TTMF_Header_Chunk_Entry>& Entries, std::uint32_t Identifier)
{
  for (std::size_t Index = 0; Index < Entries.size(); ++Index)
    if (Entries[Index].Identifier == Identifier)
      return Index;
  return std::nullopt;
}

// A 32-bit field at Offset grown by Change; false when it would not fit.
bool Add_Grown_Field(const TFlexible_Byte_Array& Image, std::uint32_t Offset, std::int64_t Change,
                     std::uint8_t Xor_Key, std::vector<TSplice>& Splices)
{
  const std::int64_t Value = std::int64_t{TImage_Reader(Image, Xor_Key).Cardinal_At(Offset)} + Change;
  if (Value < 0 || Value > std::int64_t{std::numeric_limits<std::uint32_t>::max()})
    return false;
  Splices.push_back({Offset, 4, Cardinal_Text(static_cast<std::uint32_t>(Value))});
  return true;
}

std::string Decimal(std::uint32_t Value)
{
  return std::to_string(Value);
}

// What the result must read back as, through the readers every other part of the program uses.
bool Reads_Back(const TFlexible_Byte_Array& Result, const TTMF_Identity_Request& Request, std::uint8_t Xor_Key)
{
  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Result, Xor_Key);
  if (!Header.Description_Read)
    return false;
  if (Request.Name && Header.Name != *Request.Name)
    return false;
  if (Request.Uid && Header.Uid != *Request.Uid)
    return false;
  if (Request.Medals && (Header.Gold_Time != Request.Medals->Gold || Header.Silver_Time != Request.Medals->Silver ||
                         Header.Bronze_Time != Request.Medals->Bronze))
    return false;
  return true;
}
}

TTMF_Identity_Refusal TMF_Check_Name(std::string_view Name)
{
  Name = Without_Mark(Name);
  if (Name.empty())
    return TRefusal::Name_Empty;
  if (Name.size() > TMF_Most_Name_Bytes)
    return TRefusal::Name_Too_Long;
  if (Name.find('\0') != std::string_view::npos)
    return TRefusal::Name_Has_Nul;
  if (std::any_of(Name.begin(), Name.end(), [](char Byte) {
        const auto Code = static_cast<unsigned char>(Byte);
        return Code < 0x20 || Code == 0x7F;
      }))
    return TRefusal::Name_Has_Control;
  if (!TMF_Is_Utf8(Name))
    return TRefusal::Name_Not_Utf8;
  return TRefusal::None;
}

bool TMF_Is_Uid(std::string_view Text)
{
  return Text.size() >= Shortest_Uid && Text.size() <= TMF_New_Uid_Length &&
         Text.find_first_not_of(Uid_Alphabet) == std::string_view::npos;
}

std::string TMF_Random_Uid(std::mt19937_64& Generator)
{
  std::uniform_int_distribution<std::size_t> Pick(0, Uid_Alphabet.size() - 1);
  std::string Uid(TMF_New_Uid_Length, '\0');
  for (char& Character : Uid)
    Character = Uid_Alphabet[Pick(Generator)];
  return Uid;
}

std::string TMF_Random_Uid()
{
  std::random_device Source;
  std::seed_seq Seed{Source(), Source(), Source(), Source()};
  std::mt19937_64 Generator(Seed);
  return TMF_Random_Uid(Generator);
}

TTMF_Identity_Outcome TMF_Set_Identity(TFlexible_Byte_Array& Image, const TTMF_Identity_Request& Given,
                                       std::uint8_t Xor_Key)
{
  if (Given.Empty())
    return Refused(TRefusal::Nothing_Asked);
  TTMF_Identity_Request Request = Given;
  if (Request.Name)
  {
    if (const TRefusal Refusal = TMF_Check_Name(*Request.Name); Refusal != TRefusal::None)
      return Refused(Refusal);
    // The mark is no part of the name: each binary place keeps or lacks one as it did, the XML never has one.
    Request.Name = std::string(Without_Mark(*Request.Name));
  }
  if (Request.Uid && !TMF_Is_Uid(*Request.Uid))
    return Refused(TRefusal::Uid_Malformed);

  TPlaces Places;
  if (const std::optional<TTMF_Identity_Outcome> Missing = Find_Places(Image, Request, Xor_Key, Places))
    return *Missing;
  const TTMF_Challenge_Chunks& Chunks = Places.Chunks;

  if (Request.Medals)
  {
    // Every place's own author time must be met: the edit never writes one, and a place whose
    // medals fall below its author time is a map the game and the exchanges reject.
    const std::uint32_t Author_Times[] = {Chunks.Header_Times.Medals.Time(TTMF_Medal::Author),
                                          Places.Header.Author_Time.value_or(TMF_No_Time),
                                          Chunks.Parameters.Medals.Time(TTMF_Medal::Author)};
    for (const std::uint32_t Author_Time : Author_Times)
      if (!TMF_Medals_In_Order(Author_Time, *Request.Medals))
      {
        TTMF_Identity_Outcome Outcome = Refused(TRefusal::Medals_Out_Of_Order);
        Outcome.Author_Time = Author_Time;
        return Outcome;
      }
  }

  std::vector<TTMF_Xml_Attribute_Value> Attributes;
  if (Request.Name)
    Attributes.push_back({"ident", "name", *Request.Name});
  if (Request.Uid)
    Attributes.push_back({"ident", "uid", *Request.Uid});
  if (Request.Medals)
  {
    Attributes.push_back({"times", "bronze", Decimal(Request.Medals->Bronze)});
    Attributes.push_back({"times", "silver", Decimal(Request.Medals->Silver)});
    Attributes.push_back({"times", "gold", Decimal(Request.Medals->Gold)});
  }
  const std::optional<std::string> Xml = TMF_Set_Description_Attributes(Places.Description.Xml, Attributes);
  if (!Xml)
    return Not_Found(TMF_Header_Chunk::Description, "the description's XML lacks an attribute to change");

  // The header's chunks, then the body's; each group's change in length moves its sizes. The times
  // have a fixed size wherever they lie.
  std::vector<TSplice> Splices;
  std::vector<TSplice> Identity_Header;
  std::vector<TSplice> Body;
  if (Request.Medals)
  {
    Add_Medal_Splices(Chunks.Header_Times.Medals, *Request.Medals, Splices);
    Add_Medal_Splices(Chunks.Parameters.Medals, *Request.Medals, Splices);
  }
  if (Request.Name || Request.Uid)
  {
    Add_Identity_Splices(Chunks.Header_Identity.Identity, Request, Identity_Header);
    Add_Identity_Splices(Chunks.Map.Identity, Request, Body);
  }
  if (Request.Uid)
    Body.push_back(
      {Chunks.Password.Crc_Offset, 4, Cardinal_Text(TMF_Password_Crc(Chunks.Password.Hash, *Request.Uid))});
  const TDescription_Place& Description = Places.Description;
  const TSplice Description_Splice{Description.Entry.Data_Offset,
                                   4 + static_cast<std::uint32_t>(Description.Xml.size()),
                                   Cardinal_Text(static_cast<std::uint32_t>(Xml->size())) + *Xml};

  Splices.insert(Splices.end(), Identity_Header.begin(), Identity_Header.end());
  Splices.push_back(Description_Splice);
  Splices.insert(Splices.end(), Body.begin(), Body.end());
  const std::int64_t Identity_Change = Change_Of(Identity_Header);
  const std::int64_t Header_Change = Identity_Change + Description_Splice.Change();
  const std::int64_t Body_Change = Change_Of(Body);
  const std::int64_t New_Length = std::int64_t{Image.Length()} + Header_Change + Body_Change;
  if (New_Length > std::int64_t{Largest_Image_Length})
    return Refused(TRefusal::Image_Too_Large);

  const std::vector<TTMF_Header_Chunk_Entry>& Entries = Chunks.Header_Chunks;
  bool Fits = true;
  if (Identity_Change != 0)
    Fits = Fits && Add_Size_Splice(Entries, *Table_Index(Entries, TMF_Header_Chunk::Identity), Identity_Change, Splices);
  if (Description_Splice.Change() != 0)
    Fits = Fits && Add_Size_Splice(Entries, Description.Table_Index, Description_Splice.Change(), Splices);
  if (Header_Change != 0)
    Fits = Fits && Add_Grown_Field(Image, User_Data_Size_Offset, Header_Change, Xor_Key, Splices);
  // Both body sizes, uncompressed and compressed, grow with the body: the image holds it expanded.
  if (Body_Change != 0)
    for (const std::uint32_t Offset : {Chunks.Body_Offset - 8, Chunks.Body_Offset - 4})
      Fits = Fits && Add_Grown_Field(Image, Offset, Body_Change, Xor_Key, Splices);
  if (!Fits)
    return Refused(TRefusal::Image_Too_Large);

  if (!Sort_Splices(Splices, Image.Length()))
    return Not_Found(0, "the places of the name, the UID and the medals overlap");
  TFlexible_Byte_Array Result = Spliced(Image, Splices, Xor_Key, static_cast<std::uint32_t>(New_Length));
  if (!Reads_Back(Result, Request, Xor_Key))
    return Not_Found(TMF_Header_Chunk::Description, "the description does not read back as written");
  TTMF_Identity_Outcome Outcome;
  Outcome.Length_Change = New_Length - std::int64_t{Image.Length()};
  Image = std::move(Result);
  return Outcome;
}
