#include "challenge/Gbx_Challenge_Structure.h"

#include "image/Image_Reader.h"

TGbx_String_Table::TGbx_String_Table(const std::vector<std::string>& Texts)
{
  for (const std::string& Text : Texts)
    Append(Text);
}

// The texts lie one after another in one buffer, with where each ends: a walk allocates for its
// table a few times, not once for every name longer than a short string holds.
std::string_view TGbx_String_Table::Append(std::string_view Text)
{
  Characters.append(Text);
  Ends.push_back(Characters.size());
  return std::string_view(Characters).substr(Characters.size() - Text.size());
}

std::string_view TGbx_String_Table::Append_Text_At(const TImage_Reader& Reader, std::uint32_t Offset,
                                                   std::uint32_t Count)
{
  Reader.Append_Text_At(Offset, Count, Characters);
  Ends.push_back(Characters.size());
  return std::string_view(Characters).substr(Characters.size() - Count);
}

void TGbx_String_Table::Reserve(std::size_t Entries, std::size_t Characters_Count)
{
  Ends.reserve(Entries);
  Characters.reserve(Characters_Count);
}

std::vector<std::string> TGbx_String_Table::Texts() const
{
  std::vector<std::string> All;
  All.reserve(Ends.size());
  for (std::uint32_t Entry = 0; Entry < Count(); ++Entry)
    All.emplace_back((*this)[Entry]);
  return All;
}

std::string_view Gbx_Resolve_Indexed_String(const TTMF_Challenge_Block_Address_List& List,
                                            const TGbx_Indexed_String& String)
{
  // A back-reference past the table's end names nothing; an empty text lets every caller go on
  // (the walk's author test simply fails, the window shows an empty name) without a special case.
  if (String.Index == 0)
    return String.Text;
  return Gbx_Names_Table_Entry(List, String.Index) ? List.String_Table[String.Index] : std::string_view();
}
