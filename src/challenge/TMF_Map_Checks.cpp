/*
 * Checks an expanded map image against a set of rules and repairs the two kinds of problem whose
 * right value can be derived from the rest of the map. The chunks and the header are read once and
 * handed to six checks, which append to one shared list in a fixed order. Where the stored copies
 * of a value are compared, an unreadable source is reported and the comparison is left out.
 * Mending runs the same checks first and acts on the problems marked mendable, writing the CRC
 * before the checkpoint list because the list may change the image's length.
 */
#include "challenge/TMF_Map_Checks.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/Gbx_String_Places.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "gbx/Gbx_Text.h"
#include "image/Image_Reader.h"
#include "image/Memory_Tools.h"

#include <zlib.h>

#include <cstdio>
#include <optional>
#include <utility>

namespace
{
using TCode = TTMF_Check_Code;

// An add-on's record has this value in both words after its name; read as a placement it would
// give 255 for X, Z and Y.
constexpr std::uint32_t Add_On_Word = 0xFFFFFFFF;
constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";

// Mendable is what TMF_Mend_Map selects by, so pass true only for a problem it has a branch for:
// the checkpoint list and the CRC.
void Add(std::vector<TTMF_Map_Problem>& Problems, TCode Code, std::string Text, bool Mendable = false)
{
  Problems.push_back(TTMF_Map_Problem{Code, std::move(Text), Mendable});
}

std::string Place_Text(std::uint32_t X, std::uint32_t Z, std::uint32_t Y)
{
  return "X " + std::to_string(X) + ", Z " + std::to_string(Z) + ", Y " + std::to_string(Y);
}

std::string Entry_Text(const TTMF_Checkpoint& Entry)
{
  return Place_Text(Entry[0], Entry[1], Entry[2]);
}

std::string Quoted(std::string_view Text)
{
  return "\"" + Gbx_Escaped_Text(Text) + "\"";
}

// Reads the block's name anew through the list, so the checks call it only once a problem is
// found, not for every block.
std::string Block_Text(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                       std::uint32_t Block, std::uint8_t Xor_Key)
{
  const TGbx_Indexed_String Name = TMF_Read_Block_Name(Image, List, Block, Xor_Key);
  return "block " + std::to_string(Block) + " (" + Gbx_Escaped_Text(Gbx_Resolve_Indexed_String(List, Name)) + ")";
}

void Check_Checkpoint_List(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                           const TTMF_Challenge_Chunks& Chunks, std::uint8_t Xor_Key,
                           std::vector<TTMF_Map_Problem>& Problems)
{
  const TTMF_Checkpoint_List_State State = TMF_Check_Checkpoint_List(Image, List, Chunks.Checkpoints, Xor_Key);
  if (!State.Comparable)
  {
    // A walk cut short is the caller's to tell: only a missing or damaged list is this check's.
    if (!List.Walk_Cut_Short)
      Add(Problems, TCode::Checkpoint_List, "the checkpoint list cannot be read: " + State.Absent_Reason);
    return;
  }
  if (State.Follows_Rule)
    return;
  const std::string Entry = "entry " + std::to_string(State.First_Difference);
  // Expected is empty when the stored list has an entry beyond those the blocks give; the block is
  // looked up only when there is one.
  const std::string Where = State.Expected ? Block_Text(Image, List, State.Expected_Block, Xor_Key) + " at " +
                                               Entry_Text(*State.Expected)
                                           : std::string();
  std::string Text;
  // Three cases share this text. With both entries present, they differ at one position. With only
  // Expected, the stored list ends too early; with only Stored, it goes on too long. The last case
  // dereferences Stored, so it relies on a difference having at least one of the two.
  if (State.Stored && State.Expected)
    Text = Entry + " of the checkpoint list is " + Entry_Text(*State.Stored) + " where the blocks give " + Where;
  else
    Text = "the checkpoint list holds " + std::to_string(State.Stored_Count) + " entries where the blocks give " +
           std::to_string(State.Rule_Count) + ": " +
           (State.Expected ? Entry + " should be " + Where
                           : Entry + " (" + Entry_Text(*State.Stored) + ") has no checkpoint block");
  // Mendable because the blocks alone determine the right list. The unreadable list above is added
  // without the mark, so mending leaves it alone.
  Add(Problems, TCode::Checkpoint_List, Text, true);
}

void Check_Outside_Map(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                       const TTMF_Map_Chunk& Map, std::uint8_t Xor_Key, std::vector<TTMF_Map_Problem>& Problems)
{
  // Without a size there is nothing to hold the blocks against, so one problem stands for the
  // whole check.
  if (!Map.Found)
  {
    Add(Problems, TCode::Outside_Map, "the map size cannot be read: " + Map.Absent_Reason);
    return;
  }
  const TImage_Reader Reader(Image, Xor_Key);
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    // Each listed record lay inside the image the list was walked from: its place is found from the
    // name's first word alone, which a map of a million blocks reads in half the time of a record's
    // full location. The extents are still checked, for a list of another image.
    const std::uint64_t Offset = List.Block_Offsets[Block];
    // The sums are made in 64 bits, so a large offset or string length cannot wrap round and pass
    // the test. This first test covers the name's index word and the word after it, which is the
    // length when the name is stored in place.
    if (Offset + 8 > Reader.Image_Length())
      continue;
    const auto Name_Offset = static_cast<std::uint32_t>(Offset);
    const bool New_String = Gbx_String_Index_Of(Reader.Cardinal_At(Name_Offset)) == 0;
    // Index 0 means the name's text follows in the record: index word, length word, then the
    // characters. Any other index is a reference of one word. For a record at 100, a name of 15
    // characters puts the placement at 100 + 8 + 15 = 123, and a reference puts it at 104.
    const std::uint64_t Bytes_Offset = New_String ? Offset + 8 + Reader.Cardinal_At(Name_Offset + 4) : Offset + 4;
    if (Bytes_Offset + 8 > Reader.Image_Length())
      continue;
    // The low byte is the direction and is not checked here; X, Z and Y follow in that order. The
    // word 0x09012802 gives X 0x28 = 40, Z 1 and Y 9, which a map of size 32, 32, 32 reports
    // because of X.
    const std::uint32_t Placement = Reader.Cardinal_At(static_cast<std::uint32_t>(Bytes_Offset));
    const std::uint32_t X = (Placement >> 8) & 0xFF;
    const std::uint32_t Z = (Placement >> 16) & 0xFF;
    const std::uint32_t Y = Placement >> 24;
    // Sizes are exclusive bounds: a size of 32 allows 0 to 31. Most blocks leave here, so the
    // add-on test below is made just for records that seem to lie outside.
    if (X < Map.Size[0] && Z < Map.Size[1] && Y < Map.Size[2])
      continue;
    // A game add-on's record is no block.
    if (Placement == Add_On_Word && Reader.Cardinal_At(static_cast<std::uint32_t>(Bytes_Offset) + 4) == Add_On_Word)
      continue;
    Add(Problems, TCode::Outside_Map,
        Block_Text(Image, List, Block, Xor_Key) + " at " + Place_Text(X, Z, Y) + " lies outside the map's size " +
          Place_Text(Map.Size[0], Map.Size[1], Map.Size[2]));
  }
}

// Indexed by the numeric value of TTMF_Medal, and in the same order as the Times arrays and the
// Xml array in Check_Times. A change of order must be made in all of them.
constexpr const char* Medal_Names[TMF_Medal_Count] = {"bronze", "silver", "gold", "author"};

// The times every check of them reads: the header's chunk, which the game lists maps by.
const TTMF_Medal_Times* Header_Medals(const TTMF_Challenge_Chunks& Chunks)
{
  // The pointer leads into Chunks and is valid only as long as Chunks is. Null means the header's
  // chunk was not found, which each caller must test.
  return Chunks.Header_Times.Found ? &Chunks.Header_Times.Medals : nullptr;
}

void Check_Medal_Order(const TTMF_Challenge_Chunks& Chunks, std::vector<TTMF_Map_Problem>& Problems)
{
  const TTMF_Medal_Times* Medals = Header_Medals(Chunks);
  if (Medals == nullptr)
  {
    Add(Problems, TCode::Medal_Order, "the medal times cannot be read: " + Chunks.Header_Times.Absent_Reason);
    return;
  }
  const std::uint32_t Author = Medals->Time(TTMF_Medal::Author);
  // Reported under its own code, so a map never driven through does not also show three missing
  // medals.
  if (Author == TMF_No_Time)
  {
    Add(Problems, TCode::No_Author_Time, "the map holds no author time: it was never driven through");
    // The game sets the medals when a drive sets the author time: without one, none is missing.
    return;
  }
  // From the author's time up: each present time no faster than the one before it.
  const TTMF_Medal Order[] = {TTMF_Medal::Author, TTMF_Medal::Gold, TTMF_Medal::Silver, TTMF_Medal::Bronze};
  // Previous is a position in Order, not a medal's number. It starts at the author, whose time is
  // known to be present by now.
  std::size_t Previous = 0;
  for (std::size_t Place = 1; Place < std::size(Order); ++Place)
  {
    const auto Medal = static_cast<std::size_t>(Order[Place]);
    const std::uint32_t Time = Medals->Times[Medal];
    // A missing time leaves Previous where it was, so the next medal is compared with the last one
    // present. With author 40000, no gold and silver 39000, gold is reported missing and silver is
    // reported faster than the author time.
    if (Time == TMF_No_Time)
    {
      Add(Problems, TCode::Medal_Order, std::string("the map holds no ") + Medal_Names[Medal] + " time");
      continue;
    }
    const auto Before = static_cast<std::size_t>(Order[Previous]);
    // Equal times pass: only a strictly faster one breaks the order.
    if (Time < Medals->Times[Before])
      Add(Problems, TCode::Medal_Order,
          std::string("the ") + Medal_Names[Medal] + " time " + TMF_Time_Or_None_Text(Time) + " is faster than the " +
            Medal_Names[Before] + " time " + TMF_Time_Or_None_Text(Medals->Times[Before]));
    // Moves on even after a reported time, so each medal is compared with its nearest present
    // neighbour. Author 40, gold 35, silver 38 reports gold alone, since silver is held against
    // 35.
    Previous = Place;
  }
}

std::uint32_t Stored_Time(const std::optional<std::uint32_t>& Time)
{
  // An attribute absent from the XML becomes the value the chunks use for no time, so a medal
  // missing in all three places counts as agreement.
  return Time.value_or(TMF_No_Time);
}

void Check_Times(const TTMF_Challenge_Chunks& Chunks, const TTMF_Challenge_Header& Header,
                 std::vector<TTMF_Map_Problem>& Problems)
{
  const TTMF_Medal_Times* Medals = Header_Medals(Chunks);
  // The cast to the shared base fixes the pair's type, which lets two chunks of different classes
  // stand in one list.
  for (const auto& [Found, What] : {std::pair{static_cast<const TTMF_Found*>(&Chunks.Header_Times), "header chunk 0x03043002"},
                                    {&Chunks.Parameters, "body chunk 0x03043011"}})
    if (!Found->Found)
      Add(Problems, TCode::Times_Mismatch, std::string("the medal times of ") + What + " cannot be read: " +
                                             Found->Absent_Reason);
  if (!Header.Description_Read)
    Add(Problems, TCode::Times_Mismatch, "the header's XML cannot be read");
  // Each unreadable source has been reported by now; a comparison needs all three.
  if (Medals == nullptr || !Chunks.Parameters.Found || !Header.Description_Read)
    return;
  const std::uint32_t Xml[TMF_Medal_Count] = {Stored_Time(Header.Bronze_Time), Stored_Time(Header.Silver_Time),
                                             Stored_Time(Header.Gold_Time), Stored_Time(Header.Author_Time)};
  // Author first and bronze last, the reverse of the stored order, so that reports begin with the
  // author time.
  for (const std::size_t Medal : {3u, 2u, 1u, 0u})
  {
    const std::uint32_t Head = Medals->Times[Medal];
    const std::uint32_t Body = Chunks.Parameters.Medals.Times[Medal];
    // Holding both others against the header chunk is enough: if each equals it, they equal one
    // another. A single differing place is reported with all three values, since the check cannot
    // tell which one is right.
    if (Head == Xml[Medal] && Head == Body)
      continue;
    Add(Problems, TCode::Times_Mismatch,
        std::string("the ") + Medal_Names[Medal] + " time is " + TMF_Time_Or_None_Text(Head) +
          " in header chunk 0x03043002, " + TMF_Time_Or_None_Text(Xml[Medal]) + " in the header's XML and " +
          TMF_Time_Or_None_Text(Body) + " in body chunk 0x03043011");
  }
}

// A name of a binary chunk as the XML writes it: without the BOM, as UTF-8.
std::string Comparable_Name(std::string_view Bytes)
{
  // Taking substr from position 0 is valid for a name shorter than the mark, which then simply
  // does not match.
  if (Bytes.substr(0, Byte_Order_Mark.size()) == Byte_Order_Mark)
    Bytes.remove_prefix(Byte_Order_Mark.size());
  std::string Text;
  (void)TMF_Decode_Header_Text(Bytes, Text);
  return Text;
}

void Check_Identity(const TTMF_Challenge_Chunks& Chunks, const TTMF_Challenge_Header& Header,
                    std::vector<TTMF_Map_Problem>& Problems)
{
  for (const auto& [Found, What] : {std::pair{static_cast<const TTMF_Found*>(&Chunks.Header_Identity), "header chunk 0x03043003"},
                                    {&Chunks.Map, "body chunk 0x0304301F"}})
    if (!Found->Found)
      Add(Problems, TCode::Identity_Mismatch, std::string("the identity in ") + What + " cannot be read: " +
                                                Found->Absent_Reason);
  if (!Header.Description_Read)
    Add(Problems, TCode::Identity_Mismatch, "the header's XML cannot be read");
  // The three sources must all be present from here on, as the references below lead into the
  // chunks.
  if (!Chunks.Header_Identity.Found || !Chunks.Map.Found || !Header.Description_Read)
    return;
  const TTMF_Identity_Fields& Head = Chunks.Header_Identity.Identity;
  const TTMF_Identity_Fields& Body = Chunks.Map.Identity;
  // Only the names go through this conversion; the UID and the author are compared byte for byte.
  // The results are kept in local variables because Items holds views, which would dangle if they
  // were made from temporaries.
  const std::string Head_Name = Comparable_Name(Head.Name);
  const std::string Body_Name = Comparable_Name(Body.Name);
  const std::array<std::array<std::string_view, 4>, 3> Items{{{"UID", Head.Uid.Text, Header.Uid, Body.Uid.Text},
                                                               {"name", Head_Name, Header.Name, Body_Name},
                                                               {"author", Head.Author.Text, Header.Author,
                                                                Body.Author.Text}}};
  for (const auto& [What, In_Head, In_Xml, In_Body] : Items)
    if (In_Head != In_Xml || In_Head != In_Body)
      Add(Problems, TCode::Identity_Mismatch,
          "the " + std::string(What) + " is " + Quoted(In_Head) + " in header chunk 0x03043003, " + Quoted(In_Xml) +
            " in the header's XML and " + Quoted(In_Body) + " in body chunk 0x0304301F");
}

// The CRC the rule gives, or nothing (after a problem) when the chunk or the UID cannot be read.
std::optional<std::uint32_t> Expected_Crc(const TTMF_Challenge_Chunks& Chunks)
{
  if (!Chunks.Password.Found || !Chunks.Map.Found)
    return std::nullopt;
  // The UID comes from the body chunk, not from the header's copy, so a header that disagrees does
  // not alter the expected CRC.
  return TMF_Password_Crc(Chunks.Password.Hash, Chunks.Map.Identity.Uid.Text);
}

void Check_Crc(const TTMF_Challenge_Chunks& Chunks, std::vector<TTMF_Map_Problem>& Problems)
{
  if (!Chunks.Password.Found)
  {
    Add(Problems, TCode::Crc, "the password chunk 0x03043029 cannot be read: " + Chunks.Password.Absent_Reason);
    return;
  }
  const std::optional<std::uint32_t> Expected = Expected_Crc(Chunks);
  // With the UID unreadable there is no expected value and nothing is added here: Check_Identity
  // has already reported the missing body chunk. The password chunk's own absence was reported
  // above.
  if (Expected && *Expected != Chunks.Password.Crc)
    Add(Problems, TCode::Crc,
        "the CRC of chunk 0x03043029 is " + Gbx_Hex_Word_Text(Chunks.Password.Crc) + " where its hash and the UID give " +
          Gbx_Hex_Word_Text(*Expected),
        true);
}
}

// The switch has no default, so a compiler that warns of unhandled enumerators will point here
// when a code is added. The empty text after it is reached only by a value that is none of the
// enumerators.
const char* TMF_Check_Code_Name(TTMF_Check_Code Code)
{
  switch (Code)
  {
  case TCode::Checkpoint_List:
    return "checkpoint-list";
  case TCode::Outside_Map:
    return "outside-map";
  case TCode::Medal_Order:
    return "medal-order";
  case TCode::No_Author_Time:
    return "no-author-time";
  case TCode::Times_Mismatch:
    return "times-mismatch";
  case TCode::Identity_Mismatch:
    return "identity-mismatch";
  case TCode::Crc:
    return "crc";
  }
  return "";
}

std::uint32_t TMF_Password_Crc(const std::array<std::uint8_t, 16>& Hash, std::string_view Uid)
{
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Text = "0x";
  for (auto Byte = Hash.rbegin(); Byte != Hash.rend(); ++Byte)
  {
    Text += Digits[*Byte >> 4];
    Text += Digits[*Byte & 0x0F];
  }
  Text += "???";
  Text += Uid;
  // With a null buffer zlib returns the starting value for a new CRC.
  const uLong Start = crc32(0L, Z_NULL, 0);
  return static_cast<std::uint32_t>(
    crc32(Start, reinterpret_cast<const Bytef*>(Text.data()), static_cast<uInt>(Text.size())));
}

std::vector<TTMF_Map_Problem> TMF_Check_Map(const TFlexible_Byte_Array& Image,
                                            const TTMF_Challenge_Block_Address_List& List, std::uint8_t Xor_Key)
{
  const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  std::vector<TTMF_Map_Problem> Problems;
  // The order of these calls is the order of the reported problems, which the header promises; a
  // new check belongs at the place of its code.
  Check_Checkpoint_List(Image, List, Chunks, Xor_Key, Problems);
  Check_Outside_Map(Image, List, Chunks.Map, Xor_Key, Problems);
  Check_Medal_Order(Chunks, Problems);
  Check_Times(Chunks, Header, Problems);
  Check_Identity(Chunks, Header, Problems);
  Check_Crc(Chunks, Problems);
  return Problems;
}

TTMF_Mend_Outcome TMF_Mend_Map(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                               std::uint8_t Xor_Key)
{
  TTMF_Mend_Outcome Outcome;
  // Points into Problems, which is const and outlives the pointer's last use, so it stays valid
  // while the image is being written.
  const TTMF_Map_Problem* List_Problem = nullptr;
  const std::vector<TTMF_Map_Problem> Problems = TMF_Check_Map(Image, List, Xor_Key);
  for (const TTMF_Map_Problem& Problem : Problems)
    if (Problem.Mendable && Problem.Code == TCode::Checkpoint_List)
      List_Problem = &Problem;
    else if (Problem.Mendable && Problem.Code == TCode::Crc)
    {
      // Written first: a list of a new count moves the password chunk.
      const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
      // The chunks are read again for the place of the stored CRC. The value depends on the hash
      // and the UID alone, so rewriting the checkpoint list afterwards does not make it wrong.
      if (const std::optional<std::uint32_t> Crc = Expected_Crc(Chunks))
      {
        std::uint32_t Cursor = Chunks.Password.Crc_Offset;
        Write_Cardinal(Image, Cursor, *Crc, false, Xor_Key);
        Outcome.Mended.push_back(Problem);
      }
    }
  // Done last, since a resized list shifts what lies behind it and the offsets in List no longer
  // fit the image. The caller must walk the image again before using them.
  if (List_Problem != nullptr)
  {
    const TTMF_Checkpoint_Outcome Rewritten = TMF_Write_Rule_Checkpoint_List(Image, List, Xor_Key);
    // Any other outcome leaves the problem out of Mended, so Changed() does not claim a list that
    // was not rewritten.
    if (Rewritten.Rewrite == TTMF_Checkpoint_Rewrite::Rewritten || Rewritten.Rewrite == TTMF_Checkpoint_Rewrite::Resized)
    {
      // Put in front although written second, so that Mended keeps the order in which
      // TMF_Check_Map reports.
      Outcome.Mended.insert(Outcome.Mended.begin(), *List_Problem);
      Outcome.Length_Change = Rewritten.Length_Change;
    }
  }
  return Outcome;
}
