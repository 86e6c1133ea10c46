/*
 * Builds synthetic map files for tests from settings made by chained calls, and reports where
 * their parts lie. The setters only store values; each output method then runs Build, which writes
 * the body into a fresh TBuilt and notes offsets, strings and block names as it goes. The output
 * methods put a header before that body and store it unpacked, as one literal run, or compressed.
 * Game_Like switches Build from a short body with filler patterns to a fuller row of chunks. Since
 * each output builds anew, facts and bytes match only while the settings stay unchanged between
 * the calls.
 */
#include "Challenge_Fixture.h"

#include "Lzo_Test_Helpers.h"
#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Map_Checks.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_map>

// Forces a new table entry even when the text was written before, where an automatic string would
// turn into a back-reference. Flags end up in the upper 16 bits of the index word.
TFixture_String TFixture_String::New_String(std::string Text, std::uint16_t Flags)
{
  TFixture_String String(std::move(Text));
  String.Form = TForm::New;
  String.Flags = Flags;
  return String;
}

// The index is not checked against the table. The text stays empty because the build looks it up
// in the table, and an index past the end resolves to an empty string.
TFixture_String TFixture_String::Back_Reference(std::uint16_t Index, std::uint16_t Flags)
{
  TFixture_String String("");
  String.Form = TForm::Back_Reference;
  String.Index = Index;
  String.Flags = Flags;
  return String;
}

// All bits set: the low half, 0xFFFF, lies past the end of a table of ordinary size, so it
// resolves to an empty string.
TFixture_String TFixture_String::Empty_Entry()
{
  return Raw(0xFFFFFFFFu);
}

// The whole 32-bit word, flags included, is kept in Index and written unchanged. It adds no table
// entry and no text, even when its low 16 bits are 0 as for a new string; such a value resolves to
// entry 0.
TFixture_String TFixture_String::Raw(std::uint32_t Value)
{
  TFixture_String String("");
  String.Form = TForm::Raw_Value;
  String.Index = Value;
  return String;
}

namespace
{
// Lowest byte first: 0x0304300D becomes 0D 30 04 03.
std::vector<std::uint8_t> Cardinal_Bytes_Of(std::uint32_t Value)
{
  std::vector<std::uint8_t> Bytes;
  for (int Shift = 0; Shift < 32; Shift += 8)
    Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
  return Bytes;
}

void Append(std::vector<std::uint8_t>& Bytes, const std::vector<std::uint8_t>& More)
{
  Bytes.insert(Bytes.end(), More.begin(), More.end());
}

std::vector<std::uint8_t> Join_Bytes(std::vector<std::uint8_t> First, const std::vector<std::uint8_t>& Second)
{
  Append(First, Second);
  return First;
}

// The test's own reading of the rule: a name holding "checkpoint" in any case, and not the record
// of a game add-on, whose eight bytes are all 0xFF.
bool Holds_Checkpoint(std::string Name)
{
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes from 0x80 up can be in a plain char.
  for (char& Letter : Name)
    Letter = static_cast<char>(std::tolower(static_cast<unsigned char>(Letter)));
  return Name.find("checkpoint") != std::string::npos;
}
}

// The state of one build: the body so far and the facts noted while writing it. Positions here
// count from the start of the body; Build adds the header's length to turn them into file offsets.
class TChallenge_Fixture::TBuilt
{
public:
  std::vector<std::uint8_t> Body;
  TChallenge_Fixture_Facts Facts;
  // The entry that first holds each text, for automatic back-references.
  std::unordered_map<std::string, std::uint32_t> First_Entry;

  void Put_Byte(std::uint8_t Value) { Body.push_back(Value); }
  void Put_Cardinal(std::uint32_t Value)
  {
    for (int Shift = 0; Shift < 32; Shift += 8)
      Body.push_back(static_cast<std::uint8_t>(Value >> Shift));
  }
  void Put_Text(const std::string& Text) { Body.insert(Body.end(), Text.begin(), Text.end()); }
  void Put_Length_Text(const std::string& Text)
  {
    Put_Cardinal(static_cast<std::uint32_t>(Text.size()));
    Put_Text(Text);
  }
  // Filler that repeats A0 to AF, so 20 bytes are A0 to AF followed by A0 to A3.
  void Put_Pattern(std::uint32_t Count)
  {
    for (std::uint32_t I = 0; I < Count; ++I)
      Body.push_back(static_cast<std::uint8_t>(0xA0 + I % 16));
  }
  [[nodiscard]] std::uint32_t Position() const { return static_cast<std::uint32_t>(Body.size()); }

  // Indexes past the table give an empty text, so tests can write broken references and still
  // build.
  [[nodiscard]] std::string Entry_Text(std::uint32_t Index) const
  {
    return Index < Facts.String_Table.size() ? Facts.String_Table[Index] : std::string();
  }

  // Writes one indexed string at a place where the walk appends new strings; returns the text
  // it resolves to.
  std::string Put_Indexed_String(const TFixture_String& String)
  {
    using TForm = TFixture_String::TForm;
    TForm Form = String.Form;
    std::uint32_t Index = String.Index;
    // An automatic string becomes a back-reference to the first entry with its text, or a new
    // string if there is none. Entry 0, "null", is not in First_Entry, so an automatic "null" is
    // written out as a new string.
    if (Form == TForm::Automatic)
    {
      auto Found = First_Entry.find(String.Text);
      if (Found == First_Entry.end())
        Form = TForm::New;
      else
      {
        Form = TForm::Back_Reference;
        Index = Found->second;
      }
    }
    switch (Form)
    {
    case TForm::New:
      // A low half of 0 marks a new string, whose length and text follow. Its entry number is
      // never written: it is simply the next place in the table.
      Put_Cardinal(static_cast<std::uint32_t>(String.Flags) << 16);
      Put_Length_Text(String.Text);
      Facts.String_Table.push_back(String.Text);
      // try_emplace keeps an index already there, so a text forced in as new twice is still
      // referred to by its first entry.
      First_Entry.try_emplace(String.Text, static_cast<std::uint32_t>(Facts.String_Table.size() - 1));
      return String.Text;
    case TForm::Back_Reference:
      Put_Cardinal((static_cast<std::uint32_t>(String.Flags) << 16) | (Index & 0xFFFFu));
      return Entry_Text(Index & 0xFFFFu);
    // Automatic was settled above and cannot arrive here. A raw value leaves the switch to be
    // written whole, without the masking and flags of a back-reference.
    case TForm::Raw_Value:
    case TForm::Automatic:
      break;
    }
    Put_Cardinal(Index);
    return Entry_Text(Index & 0xFFFFu);
  }
};

// Drops bytes given earlier, so the later of User_Data_Size and User_Data wins. A game-like map
// ignores the length and writes a generated header instead.
TChallenge_Fixture& TChallenge_Fixture::User_Data_Size(std::uint32_t Size)
{
  User_Data_Length = Size;
  User_Data_Bytes.reset();
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::User_Data(std::vector<std::uint8_t> Bytes)
{
  User_Data_Length = static_cast<std::uint32_t>(Bytes.size());
  User_Data_Bytes = std::move(Bytes);
  return *this;
}

// These strings are written before the map's own, so new ones among them take the table entries
// from 1 on and shift the later numbers.
TChallenge_Fixture& TChallenge_Fixture::Leading_Strings(std::vector<TFixture_String> Strings)
{
  Leading = std::move(Strings);
  return *this;
}

// Slot 0 of the first triple; the environment is slot 1 and the author slot 2. This text also goes
// into the header XML and the default password CRC.
TChallenge_Fixture& TChallenge_Fixture::Map_Identifier(TFixture_String Text)
{
  First_Triple[0] = std::move(Text);
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Environment(TFixture_String Name)
{
  First_Triple[1] = std::move(Name);
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Map_Author(TFixture_String Text)
{
  First_Triple[2] = std::move(Text);
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Decoration_Strings(TFixture_String First, TFixture_String Second,
                                                           TFixture_String Third)
{
  Second_Triple = {std::move(First), std::move(Second), std::move(Third)};
  return *this;
}

// Opens a new last block, which the With_ calls and Raw_Bytes then act on. Without an author, the
// build writes only the name and the fixed bytes of the block.
TChallenge_Fixture& TChallenge_Fixture::Add_Block(TFixture_String Name, TTMF_Block_Bytes Bytes)
{
  TBlock Block{std::move(Name), Bytes, std::nullopt, std::nullopt, std::nullopt, {}};
  Blocks.push_back(std::move(Block));
  return *this;
}

// Applies to the block added last and throws if there is none. With no skin set, the build writes
// 0xFFFFFFFF after the author in place of a node.
TChallenge_Fixture& TChallenge_Fixture::With_Author(TFixture_String Author)
{
  if (Blocks.empty())
    throw std::logic_error("With_Author needs a block");
  Blocks.back().Author = std::move(Author);
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::With_Skin(TFixture_Skin Skin, TFixture_String Author)
{
  if (Blocks.empty())
    throw std::logic_error("With_Skin needs a block");
  Blocks.back().Author = std::move(Author);
  Blocks.back().Skin = std::move(Skin);
  return *this;
}

// Writes just the node number after the author, with no node contents. It takes precedence if the
// same block was also given a skin.
TChallenge_Fixture& TChallenge_Fixture::With_Skin_Reference(std::uint32_t Node, TFixture_String Author)
{
  if (Blocks.empty())
    throw std::logic_error("With_Skin_Reference needs a block");
  Blocks.back().Author = std::move(Author);
  Blocks.back().Skin_Reference = Node;
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Node_Count(std::uint32_t Count)
{
  Header_Node_Count = Count;
  return *this;
}

// The order of calls decides the place: before the first Add_Block the bytes go between the block
// count and the blocks, afterwards behind the block added last. Repeated calls append.
TChallenge_Fixture& TChallenge_Fixture::Raw_Bytes(std::vector<std::uint8_t> Plain)
{
  std::vector<std::uint8_t>& Target = Blocks.empty() ? Raw_Before_Blocks : Blocks.back().Raw_After;
  Target.insert(Target.end(), Plain.begin(), Plain.end());
  return *this;
}

// Changes only the number written, so a test can make it disagree with the blocks that follow.
TChallenge_Fixture& TChallenge_Fixture::Block_Count(std::uint32_t Count)
{
  Written_Block_Count = Count;
  return *this;
}

// Has no effect on a game-like map, which writes its own closing chunks.
TChallenge_Fixture& TChallenge_Fixture::End_Chunk(bool Present)
{
  Write_End_Chunk = Present;
  return *this;
}

// Writes the body from front to back, which also fixes the string table's numbering: leading
// strings, the first triple, the second triple, then the name and author of each block. Moving a
// string write therefore changes the back-references after it.
void TChallenge_Fixture::Build(TBuilt& Built) const
{
  const auto User_Data_Written = static_cast<std::uint32_t>(User_Data_Bytes_Written().size());
  // The header has 9 bytes of magic and version and six 4-byte fields, 33 in all, plus the user
  // data. The two size fields are its last 8 bytes, hence 25. With 10 bytes of user data the sizes
  // lie at 35 and the body at 43.
  const std::uint32_t Body_Offset = 33 + User_Data_Written;
  Built.Facts.Sizes_Offset = 25 + User_Data_Written;
  Built.Facts.Body_Offset = Body_Offset;
  // Entry 0 is taken from the start, so the first new string becomes entry 1 and a low half of 0
  // stays free to mean a new string.
  Built.Facts.String_Table = {"null"};
  // The offset is filed under the chunk's usual number even when Chunk_Identifier has another one
  // written, so tests find it by the usual one.
  const auto Chunk_Start = [&Built, Body_Offset, this](std::uint32_t Chunk) {
    Built.Facts.Chunk_Offsets[Chunk] = Body_Offset + Built.Position();
    Built.Put_Cardinal(Identifier(Chunk));
  };
  // Writes identifier, "PIKS", length and data. The length comes from the bytes really written, so
  // data replaced through Chunk_Data keeps the chunk well framed whatever its size.
  const auto Put_Skippable = [&Built, &Chunk_Start, this](std::uint32_t Chunk, const std::vector<std::uint8_t>& Data) {
    Chunk_Start(Chunk);
    Built.Put_Text("PIKS");
    const auto Written = Written_Chunk_Data.find(Chunk);
    const std::vector<std::uint8_t>& Bytes = Written == Written_Chunk_Data.end() ? Data : Written->second;
    Built.Put_Cardinal(static_cast<std::uint32_t>(Bytes.size()));
    Built.Body.insert(Built.Body.end(), Bytes.begin(), Bytes.end());
  };

  if (Game_Like_Chunks)
    Chunk_Start(0x0304300D);
  else
    Built.Put_Cardinal(0x0304300D);
  Built.Put_Cardinal(static_cast<std::uint32_t>(Leading.size()));
  for (const TFixture_String& String : Leading)
    Built.Put_Indexed_String(String);
  if (Game_Like_Chunks)
  {
    Chunk_Start(0x03043011);
    for (const std::uint32_t Value : {1u, 0x0301B000u, 0x0301B000u, 0u, 0xFACADE01u, 2u, 0x0305B000u, 0x0305B001u, 0u,
                                      0u, 0u, 0u, 0x0305B004u})
      Built.Put_Cardinal(Value);
    for (const std::uint32_t Time : Times)
      Built.Put_Cardinal(Time);
    for (const std::uint32_t Value : {0u, 0x0305B008u, 60000u, 0u, 0xFACADE01u, 6u})
      Built.Put_Cardinal(Value);

    // A list set by the test is written as it is, even an empty one. Otherwise the list is worked
    // out from the blocks, which takes a second build.
    const std::vector<TFixture_Checkpoint> Entries = Written_Checkpoints ? *Written_Checkpoints : Rule_Checkpoints();
    std::vector<std::uint8_t> Checkpoints = Cardinal_Bytes_Of(static_cast<std::uint32_t>(Entries.size()));
    for (const TFixture_Checkpoint& Entry : Entries)
      for (const std::uint32_t Value : Entry)
        Append(Checkpoints, Cardinal_Bytes_Of(Value));
    // 37 bytes: a 3, 32 zeros and a zero text length, the same layout as chunk 0x03043024 below.
    std::vector<std::uint8_t> Mod{3};
    Mod.resize(1 + 32 + 4);
    const std::pair<std::uint32_t, std::vector<std::uint8_t>> Skippable[4] = {
      {0x03043017, Checkpoints},
      {0x03043018, Join_Bytes(Cardinal_Bytes_Of(0), Cardinal_Bytes_Of(3))},
      {0x03043019, Mod},
      {0x0304301C, Cardinal_Bytes_Of(0)}};
    for (const auto& [Chunk, Data] : Skippable)
      Put_Skippable(Chunk, Data);
    Chunk_Start(0x0304301F);
  }
  else
  {
    // This stretch holds texts of different lengths between patterns, so a reader has to follow
    // each length to cross it. It takes 189 bytes: 96, then four times 8 + 4, 41 bytes of text and
    // 4.
    Built.Put_Pattern(96);
    static const char* const Stepped_Texts[4] = {"Fixture stretch one", "", "Fixture stretch three", "4"};
    for (const char* Text : Stepped_Texts)
    {
      Built.Put_Pattern(8);
      Built.Put_Length_Text(Text);
    }
    Built.Put_Pattern(4);
  }
  // A copy, because the build must not change the settings. Only an automatic string is replaced;
  // a form chosen by the test is written as given.
  TFixture_String Uid = First_Triple[0];
  // The game flags the body's UID 0x8000, unlike every other new string of the body.
  if (Game_Like_Chunks && Uid.Form == TFixture_String::TForm::Automatic)
    Uid = TFixture_String::New_String(Uid.Text, 0x8000);
  Built.Put_Indexed_String(Uid);
  Built.Facts.Environment = Built.Put_Indexed_String(First_Triple[1]);
  Built.Put_Indexed_String(First_Triple[2]);
  // The map name is a plain text with a length, so it takes no entry in the string table.
  Built.Put_Length_Text(Name_Bytes);
  for (const TFixture_String& String : Second_Triple)
    Built.Put_Indexed_String(String);
  // Both branches write 20 bytes, so the block count lies equally far behind the strings in either
  // kind of map.
  if (Game_Like_Chunks)
    for (const std::uint32_t Value : {Size[0], Size[1], Size[2], 0u, 1u})
      Built.Put_Cardinal(Value);
  else
    Built.Put_Pattern(20);
  Built.Put_Cardinal(Written_Block_Count.value_or(static_cast<std::uint32_t>(Blocks.size())));
  Built.Body.insert(Built.Body.end(), Raw_Before_Blocks.begin(), Raw_Before_Blocks.end());

  // Numbers the skin nodes from 1 in the order they are written. Blocks without a skin of their
  // own, or with a reference, use up no number.
  std::uint32_t Node_Reference = 1;
  for (std::size_t I = 0; I < Blocks.size(); ++I)
  {
    const TBlock& Block = Blocks[I];
    Built.Facts.Block_Offsets.push_back(Body_Offset + Built.Position());
    // Taken before the name is written: the table grows only if the name was a new string, which
    // is how the check below tells whether the first block added an entry.
    const std::size_t Table_Length = Built.Facts.String_Table.size();
    Built.Facts.Block_Names.push_back(Built.Put_Indexed_String(Block.Name));
    const std::uint32_t Last_Entry = static_cast<std::uint32_t>(Built.Facts.String_Table.size() - 1);
    if (I == 0 && Built.Facts.String_Table.size() > Table_Length)
      Built.Facts.First_Block_Name_Index = Last_Entry;
    // Recorded before the author is written, so it covers strings up to and including this block's
    // name.
    Built.Facts.Block_Last_String_Index.push_back(Last_Entry);
    Built.Facts.Block_Bytes_Offsets.push_back(Body_Offset + Built.Position());
    Built.Body.insert(Built.Body.end(), Block.Bytes.begin(), Block.Bytes.end());
    if (Block.Author)
    {
      Built.Put_Indexed_String(*Block.Author);
      if (Block.Skin_Reference)
        Built.Put_Cardinal(*Block.Skin_Reference);
      else if (!Block.Skin)
        Built.Put_Cardinal(0xFFFFFFFF);
      else
      {
        Built.Put_Cardinal(Node_Reference++);
        Built.Put_Cardinal(0x03059000);
        Built.Put_Cardinal(0x03059002);
        Built.Put_Length_Text(Block.Skin->Skin_Text);
        Built.Put_Byte(3);
        // An empty First writes a single 0 length and no second text; otherwise both texts follow.
        // The byte 1 stands only between the two groups.
        for (const TFixture_Path_Group* Group : {&Block.Skin->First_Group, &Block.Skin->Second_Group})
        {
          if (Group->First.empty())
            Built.Put_Cardinal(0);
          else
          {
            Built.Put_Length_Text(Group->First);
            Built.Put_Length_Text(Group->Second);
          }
          if (Group == &Block.Skin->First_Group)
            Built.Put_Byte(1);
        }
        Built.Put_Cardinal(0xFACADE01);
      }
    }
    Built.Body.insert(Built.Body.end(), Block.Raw_After.begin(), Block.Raw_After.end());
  }
  if (Game_Like_Chunks)
  {
    Chunk_Start(0x03043021);
    if (Clip)
    {
      // A clip node: its index and class, then bytes that only a clip reader would know.
      for (const std::uint32_t Value : {3u, 0x03079000u, 0x03079002u, 0u, 0x0000ABCDu, 0xFACADE01u})
        Built.Put_Cardinal(Value);
    }
    else
      Built.Put_Cardinal(0xFFFFFFFF);
    Built.Put_Cardinal(0xFFFFFFFF);
    Built.Put_Cardinal(0xFFFFFFFF);
    Chunk_Start(0x03043022);
    Built.Put_Cardinal(1);
    Chunk_Start(0x03043024);
    Built.Put_Byte(3);
    Built.Put_Text(std::string(32, '\0'));
    Built.Put_Length_Text("");
    Chunk_Start(0x03043025);
    Built.Put_Pattern(16);
    Chunk_Start(0x03043026);
    Built.Put_Cardinal(0xFFFFFFFF);
    Chunk_Start(0x03043028);
    Built.Put_Cardinal(0);
    Built.Put_Length_Text("");
    std::vector<std::uint8_t> Password(Hash.begin(), Hash.end());
    // The chunk holds the 16 hash bytes and a 4-byte CRC. By default the CRC is computed from the
    // hash and the map identifier, so it fits them; Password_Crc puts any other value in its
    // place.
    Append(Password, Cardinal_Bytes_Of(Written_Crc.value_or(TMF_Password_Crc(Hash, First_Triple[0].Text))));
    Put_Skippable(0x03043029, Password);
    Chunk_Start(0x0304302A);
    Built.Put_Cardinal(0);
    // Goes through Identifier, so a test can replace the closing marker as well.
    Built.Put_Cardinal(Identifier(0xFACADE01));
    // The facts list the checkpoints the blocks call for, whatever list was written to the chunk,
    // so a test can hold a wrong list against them. They are filled only for game-like maps.
    for (std::size_t I = 0; I < Blocks.size(); ++I)
    {
      const TTMF_Block_Bytes& Bytes = Blocks[I].Bytes;
      const bool Add_On = std::all_of(Bytes.begin(), Bytes.end(), [](std::uint8_t Byte) { return Byte == 0xFF; });
      if (!Add_On && Holds_Checkpoint(Built.Facts.Block_Names[I]))
        Built.Facts.Checkpoints.push_back({Bytes[1], Bytes[2], Bytes[3]});
    }
  }
  else if (Write_End_Chunk)
  {
    Built.Put_Cardinal(0x03043021);
    Built.Put_Cardinal(0);
    Built.Put_Cardinal(0xFACADE01);
  }
}

namespace
{
void Put_Cardinal(std::vector<std::uint8_t>& Bytes, std::uint32_t Value)
{
  for (int Shift = 0; Shift < 32; Shift += 8)
    Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
}

// Magic to the external node count: everything before the two size fields.
std::vector<std::uint8_t> Header_Start(const std::vector<std::uint8_t>& User_Data, std::uint32_t Node_Count)
{
  std::vector<std::uint8_t> Bytes{'G', 'B', 'X', 0x06, 0x00, 'B', 'U', 'C', 'R'};
  Put_Cardinal(Bytes, 0x03043000);
  Put_Cardinal(Bytes, static_cast<std::uint32_t>(User_Data.size()));
  Bytes.insert(Bytes.end(), User_Data.begin(), User_Data.end());
  Put_Cardinal(Bytes, Node_Count);
  Put_Cardinal(Bytes, 0);
  return Bytes;
}

// The end-of-stream bytes, counted by the + 3 in the packed sizes.
const std::uint8_t Final_Bytes[3] = {0x11, 0x00, 0x00};
}

// The body stands unpacked behind the header. The size fields still describe a packed stream: the
// body's length, then that length plus the 3 end bytes.
std::vector<std::uint8_t> TChallenge_Fixture::Plain_Expanded() const
{
  TBuilt Built;
  Build(Built);
  const std::uint32_t Body_Length = static_cast<std::uint32_t>(Built.Body.size());
  std::vector<std::uint8_t> Bytes = Header_Start(User_Data_Bytes_Written(), Header_Node_Count);
  Put_Cardinal(Bytes, Body_Length);
  Put_Cardinal(Bytes, Body_Length + 3);
  Bytes.insert(Bytes.end(), Built.Body.begin(), Built.Body.end());
  Bytes.insert(Bytes.end(), std::begin(Final_Bytes), std::end(Final_Bytes));
  return Bytes;
}

// The key covers the whole file, header included.
TFlexible_Byte_Array TChallenge_Fixture::Expanded_Image(std::uint8_t Xor_Key) const
{
  std::vector<std::uint8_t> Bytes = Plain_Expanded();
  for (std::uint8_t& Byte : Bytes)
    Byte ^= Xor_Key;
  return TFlexible_Byte_Array(std::move(Bytes));
}

std::vector<std::uint8_t> TChallenge_Fixture::Plain_File() const
{
  TBuilt Built;
  Build(Built);
  const std::uint32_t Body_Length = static_cast<std::uint32_t>(Built.Body.size());
  // Every fixture body holds far more than 18 bytes, so one run of the long form carries it:
  // 0, then n zeros, then m, for 18 + 255 n + m literals with m from 1 to 255.
  std::vector<std::uint8_t> Run;
  if (Body_Length > 0)
  {
    // Subtracting 19 rather than 18 keeps the last byte between 1 and 255: 273 bytes give no extra
    // zero and 255, 274 give one extra zero and 1.
    const std::uint32_t Zeros = (Body_Length - 19) / 255;
    Run.assign(1 + Zeros, 0x00);
    Run.push_back(static_cast<std::uint8_t>(Body_Length - 18 - 255 * Zeros));
  }
  std::vector<std::uint8_t> Bytes = Header_Start(User_Data_Bytes_Written(), Header_Node_Count);
  Put_Cardinal(Bytes, Body_Length);
  Put_Cardinal(Bytes, static_cast<std::uint32_t>(Run.size()) + Body_Length + 3);
  Bytes.insert(Bytes.end(), Run.begin(), Run.end());
  Bytes.insert(Bytes.end(), Built.Body.begin(), Built.Body.end());
  Bytes.insert(Bytes.end(), std::begin(Final_Bytes), std::end(Final_Bytes));
  return Bytes;
}

// The only output with real compression. The packed size is the length of what Lzo_Compress
// returns, and no end bytes are added here.
std::vector<std::uint8_t> TChallenge_Fixture::Game_File() const
{
  TBuilt Built;
  Build(Built);
  const std::vector<std::uint8_t> Packed = Lzo_Compress(Built.Body);
  std::vector<std::uint8_t> Bytes = Header_Start(User_Data_Bytes_Written(), Header_Node_Count);
  Put_Cardinal(Bytes, static_cast<std::uint32_t>(Built.Body.size()));
  Put_Cardinal(Bytes, static_cast<std::uint32_t>(Packed.size()));
  Bytes.insert(Bytes.end(), Packed.begin(), Packed.end());
  return Bytes;
}

// Runs a build just for its notes. The offsets hold for Plain_Expanded, where the body is
// unpacked; in the packed files only those up to the body's start apply directly.
TChallenge_Fixture_Facts TChallenge_Fixture::Facts() const
{
  TBuilt Built;
  Build(Built);
  return Built.Facts;
}

// Bytes set by the test come first, then the generated header of a game-like map, then the
// pattern. Build and the header writers all ask here, so the offsets and the written length agree.
std::vector<std::uint8_t> TChallenge_Fixture::User_Data_Bytes_Written() const
{
  if (User_Data_Bytes)
    return *User_Data_Bytes;
  if (Game_Like_Chunks)
    return THeader_Fixture::Game_Like(Header_Xml()).User_Data();
  // Without user data bytes of its own, the user data is a pattern of the length given.
  std::vector<std::uint8_t> Bytes;
  for (std::uint32_t I = 0; I < User_Data_Length; ++I)
    Bytes.push_back(static_cast<std::uint8_t>(0x30 + I % 64));
  return Bytes;
}

// Only sets a switch that is read at build time, so it may stand anywhere in the chain.
TChallenge_Fixture& TChallenge_Fixture::Game_Like()
{
  Game_Like_Chunks = true;
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Map_Name(std::string Name)
{
  Name_Bytes = std::move(Name);
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Medal_Times(std::array<std::uint32_t, 4> Bronze_Silver_Gold_Author)
{
  Times = Bronze_Silver_Gold_Author;
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Map_Size(std::array<std::uint32_t, 3> Map_Size)
{
  Size = Map_Size;
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Checkpoint_List(std::vector<TFixture_Checkpoint> Entries)
{
  Written_Checkpoints = std::move(Entries);
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Password_Hash(std::array<std::uint8_t, 16> Password_Hash)
{
  Hash = Password_Hash;
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Password_Crc(std::uint32_t Crc)
{
  Written_Crc = Crc;
  return *this;
}

// Takes effect only for the chunks Build writes with a length, 0x03043017, 18, 19, 1C and 29, and
// only in a game-like map.
TChallenge_Fixture& TChallenge_Fixture::Chunk_Data(std::uint32_t Identifier, std::vector<std::uint8_t> Data)
{
  Written_Chunk_Data[Identifier] = std::move(Data);
  return *this;
}

// Keyed by the chunk's usual number; the contents and the place of the chunk stay the same.
TChallenge_Fixture& TChallenge_Fixture::Chunk_Identifier(std::uint32_t Identifier, std::uint32_t Written)
{
  Written_Identifiers[Identifier] = Written;
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::With_Clip()
{
  Clip = true;
  return *this;
}

std::uint32_t TChallenge_Fixture::Identifier(std::uint32_t Chunk) const
{
  const auto Written = Written_Identifiers.find(Chunk);
  return Written == Written_Identifiers.end() ? Chunk : Written->second;
}

std::vector<TFixture_Checkpoint> TChallenge_Fixture::Rule_Checkpoints() const
{
  // The names the blocks resolve to do not depend on the list, so a build with any list finds them.
  TChallenge_Fixture Any_List = *this;
  // Setting a list, though an empty one, also ends the recursion: without it, Build would call
  // this method again to find the list.
  Any_List.Written_Checkpoints = std::vector<TFixture_Checkpoint>{};
  TBuilt Built;
  Any_List.Build(Built);
  return Built.Facts.Checkpoints;
}

// Repeats the body's texts and times in the header, so the two agree unless a test replaces the
// user data. A time of 0xFFFFFFFF is written as -1.
THeader_Fixture_Xml TChallenge_Fixture::Header_Xml() const
{
  const auto Number = [](std::uint32_t Value) {
    return Value == 0xFFFFFFFFu ? std::string("-1") : std::to_string(Value);
  };
  THeader_Fixture_Xml Xml;
  Xml.Uid = First_Triple[0].Text;
  Xml.Environment = First_Triple[1].Text;
  Xml.Author = First_Triple[2].Text;
  // Strips a UTF-8 byte order mark, 3 bytes long, from the name. The body keeps it, so only the
  // header's copy differs.
  Xml.Name = Name_Bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? Name_Bytes.substr(3) : Name_Bytes;
  Xml.Bronze = Number(Times[0]);
  Xml.Silver = Number(Times[1]);
  Xml.Gold = Number(Times[2]);
  Xml.Author_Time = Number(Times[3]);
  return Xml;
}

// Returns the count line first and the block lines after it, without their line ends, so the line
// of block 0 is at index 1 if each block takes one line.
std::vector<std::string> Shown_Block_Lines(const TFlexible_Byte_Array& Image,
                                           const TTMF_Challenge_Block_Address_List& List, std::int32_t Size_Delta,
                                           std::uint8_t Xor_Key)
{
  std::string Text;
  TMF_Append_Block_Count_Line(Text, List.Block_Count());
  Text += '\n';
  TTMF_Block_Lines(List, Size_Delta).Append_Lines(Text, Image, Xor_Key, 0, List.Block_Count());
  std::vector<std::string> Lines;
  // Relies on each line ending in a line feed. Without one at the end, find gives npos, End + 1
  // wraps to 0 and the walk starts over.
  for (std::size_t Start = 0; Start < Text.size();)
  {
    const std::size_t End = Text.find('\n', Start);
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}
