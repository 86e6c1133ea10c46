#include "challenge/Gbx_Challenge_Structure.h"

const std::string& Gbx_Resolve_Indexed_String(const TTMF_Challenge_Block_Address_List& List,
                                              const TGbx_Indexed_String& String)
{
  // A back-reference past the table's end names nothing; an empty text lets every caller go on
  // (the walk's author test simply fails, the window shows an empty name) without a special case.
  static const std::string No_Entry;
  if (String.Index == 0)
    return String.Text;
  return Gbx_Names_Table_Entry(List, String.Index) ? List.String_Table[String.Index] : No_Entry;
}
