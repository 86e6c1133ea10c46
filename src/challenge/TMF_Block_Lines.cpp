#include "challenge/TMF_Block_Lines.h"

#include "gbx/Gbx_Text.h"

#include "challenge/TMF_Block_Record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace
{
constexpr std::string_view Count_Prefix = "Block Number : ";
constexpr std::string_view Block_Prefix = "Block ";
constexpr std::string_view Offset_Prefix = " (";
constexpr std::string_view Back_Reference_Marker = ")-@ : ";
constexpr std::string_view Held_Name_Marker = ")-P : ";
constexpr std::string_view Missing_Prefix = "<entry ";
constexpr std::string_view Missing_Suffix = " missing>";
constexpr std::string_view Newline = "\n";
constexpr std::size_t Longest_Decimal = 10;
constexpr std::size_t Longest_Head = Block_Prefix.size() + Longest_Decimal + Offset_Prefix.size() + 8 +
                                     Held_Name_Marker.size();
// How far the text grows at once while many lines are appended: room for some hundreds of lines,
// or for all of them, at a usual length, when they are fewer.
constexpr std::size_t Lines_Stretch = 16 * 1024;
constexpr std::size_t Usual_Line_Length = 48;
constexpr std::size_t Longest_Missing = Missing_Prefix.size() + Longest_Decimal + Missing_Suffix.size();

// The Put functions write into a buffer the caller sized for the longest text and return its new end.
char* Put(char* Out, std::string_view Text)
{
  std::memcpy(Out, Text.data(), Text.size());
  return Out + Text.size();
}

// The two decimal digits of every value below 100.
constexpr std::array<char, 200> Digit_Pairs = [] {
  std::array<char, 200> Pairs{};
  for (std::size_t Value = 0; Value < 100; ++Value)
  {
    Pairs[2 * Value] = static_cast<char>('0' + Value / 10);
    Pairs[2 * Value + 1] = static_cast<char>('0' + Value % 10);
  }
  return Pairs;
}();

// Value in decimal without leading zeros: the count of digits first, then two digits at a time
// from the last. Always inline, as every line writes its block's number, where std::to_chars
// would be a call.
[[gnu::always_inline]] inline char* Put_Decimal(char* Out, std::uint32_t Value)
{
  std::size_t Digits = 1;
  for (std::uint64_t Power = 10; Power <= Value; Power *= 10)
    ++Digits;
  char* const End = Out + Digits;
  char* Last = End;
  while (Value >= 100)
  {
    const std::size_t Pair = 2 * (Value % 100);
    Value /= 100;
    *--Last = Digit_Pairs[Pair + 1];
    *--Last = Digit_Pairs[Pair];
  }
  if (Value >= 10)
  {
    *--Last = Digit_Pairs[2 * Value + 1];
    *--Last = Digit_Pairs[2 * Value];
  }
  else
    *--Last = static_cast<char>('0' + Value);
  return End;
}

// The eight upper-case hex digits of Value, made in one 64-bit word and written at once: each of
// its nibbles is spread to a byte of its own, the most significant first in memory, and each byte
// becomes its digit, '0' to '9' or 'A' to 'F'.
char* Put_Hex_8(char* Out, std::uint32_t Value)
{
  std::uint64_t Nibbles = Value;
  Nibbles = (Nibbles | Nibbles << 16) & 0x0000FFFF0000FFFFu;
  Nibbles = (Nibbles | Nibbles << 8) & 0x00FF00FF00FF00FFu;
  Nibbles = (Nibbles | Nibbles << 4) & 0x0F0F0F0F0F0F0F0Fu;
  // The least significant nibble now stands in the word's lowest byte.
  if constexpr (std::endian::native == std::endian::little)
    Nibbles = __builtin_bswap64(Nibbles);
  // A nibble of 10 or more carries into its byte's fifth bit once 6 is added to it.
  const std::uint64_t Letters = ((Nibbles + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
  const std::uint64_t Digits = Nibbles + 0x3030303030303030u + Letters * ('A' - '9' - 1);
  std::memcpy(Out, &Digits, sizeof Digits);
  return Out + sizeof Digits;
}

char* Put_Missing(char* Out, std::uint32_t Index)
{
  return Put(Put_Decimal(Put(Out, Missing_Prefix), Index), Missing_Suffix);
}

// Where a block's shown name comes from.
class TShown_Name
{
public:
  TShown_Name(const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Place& Name) : Place(Name)
  {
    if (Name.Index == 0)
      Longest_Length = Name.Text_Length;
    else if (Gbx_Names_Table_Entry(List, Name.Index))
    {
      Entry = List.String_Table[Name.Index];
      Longest_Length = Entry->size();
    }
    else
      Longest_Length = Longest_Missing;
  }

  // Always inline: every line writes its name through it.
  [[gnu::always_inline]] char* Put(char* Out, const TImage_Reader& Reader) const
  {
    if (Place.Index == 0)
      return Reader.Copy_Text_At(Place.Text_Offset, Place.Text_Length, Out);
    if (Entry)
    {
      Copy_Plain_Bytes(Entry->data(), Out, Entry->size());
      return Out + Entry->size();
    }
    // A back-reference that names no entry: the table is never read there, and the line says so.
    return Put_Missing(Out, Place.Index);
  }

  std::size_t Longest_Length = 0;

private:
  TGbx_String_Place Place;
  std::optional<std::string_view> Entry;
};

// Rewrites Text from Start up to End (where what was written ends) as it is shown, when it holds a
// byte that could break the line or reach a terminal, and drops whatever follows End. Returns the
// new end.
std::size_t Escape_Written(std::string& Text, std::size_t Start, std::size_t End)
{
  const std::string_view Written(Text.data() + Start, End - Start);
  if (!Gbx_Needs_Escaping(Written))
    return End;
  const std::string Raw(Written);
  Text.resize(Start);
  Gbx_Append_Escaped_Text(Text, Raw);
  return Text.size();
}

// Many lines in a row are written straight into the text's own storage: the text grows by a
// stretch of lines at a time (its new room cleared once for all of them), each line is written
// there, and the text is cut to what was written when the writer ends (an exception included).
class TLine_Writer
{
public:
  TLine_Writer(std::string& Text, std::size_t Stretch) : Text(Text), Used(Text.size()), Stretch(Stretch) {}
  TLine_Writer(const TLine_Writer&) = delete;
  TLine_Writer& operator=(const TLine_Writer&) = delete;
  ~TLine_Writer() { Text.resize(Used); }

  // Room for Count characters at the end of what was written.
  char* Room_For(std::size_t Count)
  {
    if (Text.size() - Used < Count)
    {
      // Inside the room the text already has, a stretch stops at its end: growing past it would
      // move the whole text for lines that may still fit.
      const std::size_t Wanted = Used + std::max(Count, Stretch);
      Text.resize(Used + Count <= Text.capacity() ? std::min(Wanted, Text.capacity()) : Wanted);
    }
    return Text.data() + Used;
  }
  void Wrote_To(const char* End) { Used = static_cast<std::size_t>(End - Text.data()); }
  [[nodiscard]] std::size_t Used_Length() const { return Used; }
  void Escape_From(std::size_t Start) { Used = Escape_Written(Text, Start, Used); }

private:
  std::string& Text;
  std::size_t Used;
  std::size_t Stretch;
};

// What a line shows of a block whose record is known to lie wholly inside the image (or, cut
// off, is shown as an empty name held in the record).
class TLine_Facts
{
public:
  TLine_Facts(const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index, std::uint32_t Position,
              const TGbx_String_Place& Name)
      : Block_Index(Block_Index), Position(Position), Back_Reference(Name.Index != 0), Shown(List, Name)
  {
  }

  [[nodiscard]] std::size_t Longest_Length() const { return Longest_Head + Shown.Longest_Length; }

  std::uint32_t Block_Index;
  std::uint32_t Position;
  bool Back_Reference;
  TShown_Name Shown;
};

// Facts_Of_Block and Put_Line are always inline: called for every line, out of line they hand the
// facts over through memory, which costs a fifth of a line's work.
[[gnu::always_inline]] inline TLine_Facts Facts_Of_Block(const TImage_Reader& Reader,
                                                         const TTMF_Challenge_Block_Address_List& List,
                                                         std::uint32_t Block_Index, std::int32_t Size_Delta)
{
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Block_Index);
  // A record cut off by the image's end shows as an empty name of its own, as its read gives it.
  const TGbx_String_Place Name = Record ? Record->Name : TGbx_String_Place{};
  return TLine_Facts(List, Block_Index, List.Block_Offsets[Block_Index] + static_cast<std::uint32_t>(Size_Delta),
                     Name);
}

// Writes the line at Out, which has room for Facts.Longest_Length() characters, and returns its
// end; Name_At is set to where the name begins.
[[gnu::always_inline]] inline char* Put_Line(char* Out, const TImage_Reader& Reader, const TLine_Facts& Facts,
                                             char*& Name_At)
{
  Out = Put_Decimal(Put(Out, Block_Prefix), Facts.Block_Index);
  Out = Put_Hex_8(Put(Out, Offset_Prefix), Facts.Position);
  Name_At = Put(Out, Facts.Back_Reference ? Back_Reference_Marker : Held_Name_Marker);
  return Facts.Shown.Put(Name_At, Reader);
}

// One of many lines, with a line end, through the writer; Shown escapes its name where needed.
template <bool Shown>
void Write_Block_Line(TLine_Writer& Writer, const TImage_Reader& Reader, const TTMF_Challenge_Block_Address_List& List,
                      std::uint32_t Block_Index, std::int32_t Size_Delta)
{
  const TLine_Facts Facts = Facts_Of_Block(Reader, List, Block_Index, Size_Delta);
  char* const Line = Writer.Room_For(Facts.Longest_Length() + Newline.size());
  char* Name_At = nullptr;
  char* const End = Put_Line(Line, Reader, Facts, Name_At);
  if constexpr (Shown)
  {
    Writer.Wrote_To(End);
    Writer.Escape_From(Writer.Used_Length() - static_cast<std::size_t>(End - Name_At));
    Writer.Wrote_To(Put(Writer.Room_For(Newline.size()), Newline));
  }
  else
    Writer.Wrote_To(Put(End, Newline));
}

// Names up to this length are put together with their line on the stack and appended at once:
// one growth of the text, to the line's own length.
constexpr std::size_t Buffered_Name_Length = 192;

// One line on its own, appended to Text with no line end; returns where in Text its name begins.
std::size_t Append_Block_Line(std::string& Text, const TImage_Reader& Reader,
                              const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                              std::int32_t Size_Delta)
{
  const TLine_Facts Facts = Facts_Of_Block(Reader, List, Block_Index, Size_Delta);
  char* Name_At = nullptr;
  if (Facts.Shown.Longest_Length <= Buffered_Name_Length)
  {
    char Line[Longest_Head + Buffered_Name_Length];
    const char* const End = Put_Line(Line, Reader, Facts, Name_At);
    const std::size_t Name_Start = Text.size() + static_cast<std::size_t>(Name_At - Line);
    Text.append(Line, static_cast<std::size_t>(End - Line));
    return Name_Start;
  }
  TLine_Writer Writer(Text, 0);
  char* const Line = Writer.Room_For(Facts.Longest_Length());
  const std::size_t Start = Writer.Used_Length();
  Writer.Wrote_To(Put_Line(Line, Reader, Facts, Name_At));
  return Start + static_cast<std::size_t>(Name_At - Line);
}

// The lines of the blocks from First_Block up to End_Block, each with its line end. The text
// grows for many lines at once: some hundreds, or all of them at a usual length when they are
// fewer.
template <bool Shown>
void Append_Lines(std::string& Text, const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                  std::uint32_t First_Block, std::uint32_t End_Block, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  const TImage_Reader Reader(Image, Xor_Key);
  const std::uint32_t End = std::min(End_Block, List.Block_Count());
  TLine_Writer Writer(Text, std::min<std::size_t>(Lines_Stretch,
                                                  std::size_t{End - std::min(First_Block, End)} * Usual_Line_Length));
  for (std::uint32_t Block_Index = First_Block; Block_Index < End; ++Block_Index)
    Write_Block_Line<Shown>(Writer, Reader, List, Block_Index, Size_Delta);
}
}

void TMF_Append_Block_Count_Line(std::string& Text, std::uint32_t Block_Count)
{
  char Line[Count_Prefix.size() + Longest_Decimal];
  Text.append(Line, Put_Decimal(Put(Line, Count_Prefix), Block_Count));
}

std::string TMF_Block_Count_Line(std::uint32_t Block_Count)
{
  std::string Line;
  TMF_Append_Block_Count_Line(Line, Block_Count);
  return Line;
}

void TMF_Append_Shown_Name(std::string& Text, const TImage_Reader& Reader,
                           const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Place& Name)
{
  const TShown_Name Shown(List, Name);
  TLine_Writer Writer(Text, 0);
  Writer.Wrote_To(Shown.Put(Writer.Room_For(Shown.Longest_Length), Reader));
}

std::string TMF_Shown_Name(const TTMF_Challenge_Block_Address_List& List, const TGbx_Indexed_String& Name)
{
  if (Name.Index == 0)
    return Name.Text;
  if (Gbx_Names_Table_Entry(List, Name.Index))
    return std::string(List.String_Table[Name.Index]);
  char Missing[Longest_Missing];
  return std::string(Missing, Put_Missing(Missing, Name.Index));
}

void TMF_Append_Block_List_Line(std::string& Text, const TFlexible_Byte_Array& Image,
                                const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                                std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  Append_Block_Line(Text, TImage_Reader(Image, Xor_Key), List, Block_Index, Size_Delta);
}

void TMF_Append_Block_List_Lines(std::string& Text, const TFlexible_Byte_Array& Image,
                                 const TTMF_Challenge_Block_Address_List& List, std::uint32_t First_Block,
                                 std::uint32_t End_Block, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  Append_Lines<false>(Text, Image, List, First_Block, End_Block, Size_Delta, Xor_Key);
}

std::string TMF_Block_List_Line(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                std::uint32_t Block_Index, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  std::string Line;
  TMF_Append_Block_List_Line(Line, Image, List, Block_Index, Size_Delta, Xor_Key);
  return Line;
}

std::vector<std::string> TMF_Block_List_Lines(const TFlexible_Byte_Array& Image,
                                              const TTMF_Challenge_Block_Address_List& List, std::int32_t Size_Delta,
                                              std::uint8_t Xor_Key)
{
  std::vector<std::string> Lines;
  Lines.reserve(std::size_t{List.Block_Count()} + 1);
  Lines.push_back(TMF_Block_Count_Line(List.Block_Count()));
  // Each line is written in its own string, which grows once: one allocation a line.
  const TImage_Reader Reader(Image, Xor_Key);
  for (std::uint32_t Block_Index = 0; Block_Index < List.Block_Count(); ++Block_Index)
    Append_Block_Line(Lines.emplace_back(), Reader, List, Block_Index, Size_Delta);
  return Lines;
}

void TMF_Append_Shown_Block_List_Line(std::string& Text, const TFlexible_Byte_Array& Image,
                                      const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                                      std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  const std::size_t Name_Start =
      Append_Block_Line(Text, TImage_Reader(Image, Xor_Key), List, Block_Index, Size_Delta);
  Escape_Written(Text, Name_Start, Text.size());
}

void TMF_Append_Shown_Block_List_Lines(std::string& Text, const TFlexible_Byte_Array& Image,
                                       const TTMF_Challenge_Block_Address_List& List, std::uint32_t First_Block,
                                       std::uint32_t End_Block, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  Append_Lines<true>(Text, Image, List, First_Block, End_Block, Size_Delta, Xor_Key);
}
