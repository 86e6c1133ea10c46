#include "Challenge_Fixture.h"

#include "Lzo_Test_Helpers.h"
#include "challenge/TMF_Block_Lines.h"

#include <stdexcept>
#include <unordered_map>

TFixture_String TFixture_String::New_String(std::string Text, std::uint16_t Flags)
{
  TFixture_String String(std::move(Text));
  String.Form = TForm::New;
  String.Flags = Flags;
  return String;
}

TFixture_String TFixture_String::Back_Reference(std::uint16_t Index, std::uint16_t Flags)
{
  TFixture_String String("");
  String.Form = TForm::Back_Reference;
  String.Index = Index;
  String.Flags = Flags;
  return String;
}

TFixture_String TFixture_String::Empty_Entry()
{
  return Raw(0xFFFFFFFFu);
}

TFixture_String TFixture_String::Raw(std::uint32_t Value)
{
  TFixture_String String("");
  String.Form = TForm::Raw_Value;
  String.Index = Value;
  return String;
}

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
  void Put_Pattern(std::uint32_t Count)
  {
    for (std::uint32_t I = 0; I < Count; ++I)
      Body.push_back(static_cast<std::uint8_t>(0xA0 + I % 16));
  }
  [[nodiscard]] std::uint32_t Position() const { return static_cast<std::uint32_t>(Body.size()); }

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
      Put_Cardinal(static_cast<std::uint32_t>(String.Flags) << 16);
      Put_Length_Text(String.Text);
      Facts.String_Table.push_back(String.Text);
      First_Entry.try_emplace(String.Text, static_cast<std::uint32_t>(Facts.String_Table.size() - 1));
      return String.Text;
    case TForm::Back_Reference:
      Put_Cardinal((static_cast<std::uint32_t>(String.Flags) << 16) | (Index & 0xFFFFu));
      return Entry_Text(Index & 0xFFFFu);
    case TForm::Raw_Value:
    case TForm::Automatic:
      break;
    }
    Put_Cardinal(Index);
    return Entry_Text(Index & 0xFFFFu);
  }
};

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

TChallenge_Fixture& TChallenge_Fixture::Leading_Strings(std::vector<TFixture_String> Strings)
{
  Leading = std::move(Strings);
  return *this;
}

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

TChallenge_Fixture& TChallenge_Fixture::Add_Block(TFixture_String Name, TTMF_Block_Bytes Bytes)
{
  TBlock Block{std::move(Name), Bytes, std::nullopt, std::nullopt, std::nullopt, {}};
  Blocks.push_back(std::move(Block));
  return *this;
}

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

TChallenge_Fixture& TChallenge_Fixture::Raw_Bytes(std::vector<std::uint8_t> Plain)
{
  std::vector<std::uint8_t>& Target = Blocks.empty() ? Raw_Before_Blocks : Blocks.back().Raw_After;
  Target.insert(Target.end(), Plain.begin(), Plain.end());
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::Block_Count(std::uint32_t Count)
{
  Written_Block_Count = Count;
  return *this;
}

TChallenge_Fixture& TChallenge_Fixture::End_Chunk(bool Present)
{
  Write_End_Chunk = Present;
  return *this;
}

void TChallenge_Fixture::Build(TBuilt& Built) const
{
  const std::uint32_t Body_Offset = 33 + User_Data_Length;
  Built.Facts.Sizes_Offset = 25 + User_Data_Length;
  Built.Facts.Body_Offset = Body_Offset;
  Built.Facts.String_Table = {"null"};

  Built.Put_Cardinal(0x0304300D);
  Built.Put_Cardinal(static_cast<std::uint32_t>(Leading.size()));
  for (const TFixture_String& String : Leading)
    Built.Put_Indexed_String(String);
  Built.Put_Pattern(96);
  static const char* const Stepped_Texts[4] = {"Fixture stretch one", "", "Fixture stretch three", "4"};
  for (const char* Text : Stepped_Texts)
  {
    Built.Put_Pattern(8);
    Built.Put_Length_Text(Text);
  }
  Built.Put_Pattern(4);
  Built.Put_Indexed_String(First_Triple[0]);
  Built.Facts.Environment = Built.Put_Indexed_String(First_Triple[1]);
  Built.Put_Indexed_String(First_Triple[2]);
  Built.Put_Length_Text("Fixture stepped-over text");
  for (const TFixture_String& String : Second_Triple)
    Built.Put_Indexed_String(String);
  Built.Put_Pattern(20);
  Built.Put_Cardinal(Written_Block_Count.value_or(static_cast<std::uint32_t>(Blocks.size())));
  Built.Body.insert(Built.Body.end(), Raw_Before_Blocks.begin(), Raw_Before_Blocks.end());

  std::uint32_t Node_Reference = 1;
  for (std::size_t I = 0; I < Blocks.size(); ++I)
  {
    const TBlock& Block = Blocks[I];
    Built.Facts.Block_Offsets.push_back(Body_Offset + Built.Position());
    const std::size_t Table_Length = Built.Facts.String_Table.size();
    Built.Facts.Block_Names.push_back(Built.Put_Indexed_String(Block.Name));
    const std::uint32_t Last_Entry = static_cast<std::uint32_t>(Built.Facts.String_Table.size() - 1);
    if (I == 0 && Built.Facts.String_Table.size() > Table_Length)
      Built.Facts.First_Block_Name_Index = Last_Entry;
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
  if (Write_End_Chunk)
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

// Magic to the external node count: everything before the two size fields. Without user data
// bytes of its own, the user data is a pattern of the length given.
std::vector<std::uint8_t> Header_Start(std::uint32_t User_Data_Length,
                                       const std::optional<std::vector<std::uint8_t>>& User_Data,
                                       std::uint32_t Node_Count)
{
  std::vector<std::uint8_t> Bytes{'G', 'B', 'X', 0x06, 0x00, 'B', 'U', 'C', 'R'};
  Put_Cardinal(Bytes, 0x03043000);
  Put_Cardinal(Bytes, User_Data_Length);
  if (User_Data)
    Bytes.insert(Bytes.end(), User_Data->begin(), User_Data->end());
  else
    for (std::uint32_t I = 0; I < User_Data_Length; ++I)
      Bytes.push_back(static_cast<std::uint8_t>(0x30 + I % 64));
  Put_Cardinal(Bytes, Node_Count);
  Put_Cardinal(Bytes, 0);
  return Bytes;
}

const std::uint8_t Final_Bytes[3] = {0x11, 0x00, 0x00};
}

std::vector<std::uint8_t> TChallenge_Fixture::Plain_Expanded() const
{
  TBuilt Built;
  Build(Built);
  const std::uint32_t Body_Length = static_cast<std::uint32_t>(Built.Body.size());
  std::vector<std::uint8_t> Bytes = Header_Start(User_Data_Length, User_Data_Bytes, Header_Node_Count);
  Put_Cardinal(Bytes, Body_Length);
  Put_Cardinal(Bytes, Body_Length + 3);
  Bytes.insert(Bytes.end(), Built.Body.begin(), Built.Body.end());
  Bytes.insert(Bytes.end(), std::begin(Final_Bytes), std::end(Final_Bytes));
  return Bytes;
}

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
    const std::uint32_t Zeros = (Body_Length - 19) / 255;
    Run.assign(1 + Zeros, 0x00);
    Run.push_back(static_cast<std::uint8_t>(Body_Length - 18 - 255 * Zeros));
  }
  std::vector<std::uint8_t> Bytes = Header_Start(User_Data_Length, User_Data_Bytes, Header_Node_Count);
  Put_Cardinal(Bytes, Body_Length);
  Put_Cardinal(Bytes, static_cast<std::uint32_t>(Run.size()) + Body_Length + 3);
  Bytes.insert(Bytes.end(), Run.begin(), Run.end());
  Bytes.insert(Bytes.end(), Built.Body.begin(), Built.Body.end());
  Bytes.insert(Bytes.end(), std::begin(Final_Bytes), std::end(Final_Bytes));
  return Bytes;
}

std::vector<std::uint8_t> TChallenge_Fixture::Game_File() const
{
  TBuilt Built;
  Build(Built);
  const std::vector<std::uint8_t> Packed = Lzo_Compress(Built.Body);
  std::vector<std::uint8_t> Bytes = Header_Start(User_Data_Length, User_Data_Bytes, Header_Node_Count);
  Put_Cardinal(Bytes, static_cast<std::uint32_t>(Built.Body.size()));
  Put_Cardinal(Bytes, static_cast<std::uint32_t>(Packed.size()));
  Bytes.insert(Bytes.end(), Packed.begin(), Packed.end());
  return Bytes;
}

TChallenge_Fixture_Facts TChallenge_Fixture::Facts() const
{
  TBuilt Built;
  Build(Built);
  return Built.Facts;
}

std::vector<std::string> Shown_Block_Lines(const TFlexible_Byte_Array& Image,
                                           const TTMF_Challenge_Block_Address_List& List, std::int32_t Size_Delta,
                                           std::uint8_t Xor_Key)
{
  std::string Text;
  TMF_Append_Block_Count_Line(Text, List.Block_Count());
  Text += '\n';
  TTMF_Block_Lines(List, Size_Delta).Append_Lines(Text, Image, Xor_Key, 0, List.Block_Count());
  std::vector<std::string> Lines;
  for (std::size_t Start = 0; Start < Text.size();)
  {
    const std::size_t End = Text.find('\n', Start);
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}
