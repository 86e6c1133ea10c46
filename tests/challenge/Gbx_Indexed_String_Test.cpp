/*
 * Reads single indexed strings from hand-written bytes and checks index, flags, text and how far
 * the cursor moves, then resolves such strings against a small table. Each byte case runs with a
 * scramble byte of zero and one that is not, and is read twice: once leaving the cursor in place,
 * then once advancing it.
 */
#include "Byte_Literals.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/Gbx_Challenge_Structure.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
class TIndexed_String_Case
{
public:
  const char* Name;
  std::vector<std::uint8_t> Plain;
  std::uint32_t Index;
  std::uint32_t Flags;
  std::string Text;
  // Bytes the cursor must move when advancing, counted from the string's first byte.
  std::uint32_t Advance_By;
};

// The low word is the index, the high word the flags. Index 0 starts a new string: 4 bytes, a
// length of 5 and five letters make 13. Any other index takes 4 bytes, whatever follows. When the
// length reaches past the end, the text is empty and only the 8 bytes before it are passed.
const TIndexed_String_Case Indexed_String_Cases[] = {
  {"New_String", Join({{0x00, 0x00, 0x00, 0x40, 0x05, 0x00, 0x00, 0x00}, Text_Bytes("nadeo")}), 0, 0x4000,
   "nadeo", 13},
  {"Back_Reference", {0x02, 0x00, 0x00, 0x40}, 2, 0x4000, "", 4},
  {"All_Bits_Set", {0xFF, 0xFF, 0xFF, 0xFF}, 65535, 65535, "", 4},
  {"Back_Reference_Without_Flags_Reads_No_Length", {0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}, 7, 0, "", 4},
  {"Empty_New_String", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, 0, "", 8},
  {"Characters_Past_The_End", Join({{0x00, 0x00, 0x00, 0x80, 0x06, 0x00, 0x00, 0x00}, Text_Bytes("nadeo")}), 0,
   0x8000, "", 8},
  {"Length_That_Would_Wrap", Join({{0x00, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}, Text_Bytes("ab")}), 0, 0x4000,
   "", 8},
};

class Challenge_Read_Indexed_String : public testing::TestWithParam<std::tuple<TIndexed_String_Case, std::uint8_t>>
{
};

TEST_P(Challenge_Read_Indexed_String, Reads_Advances_And_Peeks)
{
  const auto& [Case, Xor_Key] = GetParam();
  // A leading byte that is not part of the string shows that the read starts at the cursor.
  const TFlexible_Byte_Array Image = Stored_Image(Join({{0xEE}, Case.Plain}), Xor_Key);

  std::uint32_t Cursor = 1;
  // Must come before the advancing read, which needs the cursor still at 1.
  const TGbx_Indexed_String Peeked = Gbx_Read_Indexed_String(Image, Cursor, false, Xor_Key);
  EXPECT_EQ(Cursor, 1u);
  const TGbx_Indexed_String Read = Gbx_Read_Indexed_String(Image, Cursor, true, Xor_Key);
  EXPECT_EQ(Cursor, 1 + Case.Advance_By);

  for (const TGbx_Indexed_String* String : {&Peeked, &Read})
  {
    EXPECT_EQ(String->Index, Case.Index);
    EXPECT_EQ(String->Flags, Case.Flags);
    EXPECT_EQ(String->Text, Case.Text);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Challenge_Read_Indexed_String,
                         testing::Combine(testing::ValuesIn(Indexed_String_Cases),
                                          testing::Values(std::uint8_t{0}, std::uint8_t{0xA7})),
                         [](const auto& Info) {
                           // The key is part of the name because each case runs once per key and
                           // test names must differ.
                           return std::string(std::get<0>(Info.param).Name) + "_Key" +
                                  std::to_string(std::get<1>(Info.param));
                         });

TEST(Challenge_Read_Resolve, Names_Entries_Below_The_Tables_Length_Only)
{
  TTMF_Challenge_Block_Address_List List;
  List.String_Table = TGbx_String_Table({"null", "StadiumCar", "Nadeo"});

  EXPECT_TRUE(Gbx_Names_Table_Entry(List, 2));
  EXPECT_FALSE(Gbx_Names_Table_Entry(List, 3));
  // The highest index would become 0 if one were added to it, and so pass a careless bound.
  EXPECT_FALSE(Gbx_Names_Table_Entry(List, 0xFFFFFFFF));

  // Index 0 means the string carries its own text, so the table's entry 0, "null", is not used.
  EXPECT_EQ(Gbx_Resolve_Indexed_String(List, TGbx_Indexed_String{0, 0x4000, "Own"}), "Own");
  EXPECT_EQ(Gbx_Resolve_Indexed_String(List, TGbx_Indexed_String{2, 0x4000, ""}), "Nadeo");
  // Three entries end at index 2, so 3 is already outside and gives an empty text.
  EXPECT_EQ(Gbx_Resolve_Indexed_String(List, TGbx_Indexed_String{3, 0x4000, ""}), "");
  EXPECT_EQ(Gbx_Resolve_Indexed_String(List, TGbx_Indexed_String{65535, 65535, ""}), "");
}
}
