#include "challenge/TMF_Block_Lines.h"

#include "gbx/Gbx_Text.h"

#include "challenge/TMF_Block_Record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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
// Always inline: every line writes one, and out of line it cost a twentieth of the lines' time.
[[gnu::always_inline]] inline char* Put_Hex_8(char* Out, std::uint32_t Value)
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

// A block's number in decimal, kept from line to line: the next block's number is one more, which
// nine times in ten changes its last digit alone, where writing each number anew cost two fifths
// of a line's work. The digits are held in two words, which stay in registers: digits stored a byte
// at a time and then read as a whole stall the processor, which cost as much as writing them anew.
class TLine_Number
{
public:
  explicit TLine_Number(std::uint32_t Value) : Value(Value) { Write_Digits(); }

  // Room a line keeps for the number, of which it writes all and keeps the digits.
  static constexpr std::size_t Room = 16;

  // Writes the digits at Out, where Room characters may be written, and returns their end.
  [[gnu::always_inline]] char* Put(char* Out) const
  {
    std::memcpy(Out, &First_Word, sizeof First_Word);
    std::memcpy(Out + sizeof First_Word, &Second_Word, sizeof Second_Word);
    return Out + Count;
  }

  // The number one more.
  [[gnu::always_inline]] void Next()
  {
    ++Value;
    const std::size_t Last = Count - 1;
    // Each word apart, never one picked by an index, which would keep the words in memory.
    if (Last < 8 ? !Count_On(First_Word, Last) : !Count_On(Second_Word, Last - 8))
      Write_Digits();
  }

private:
  // Adds one to the digit at Place (0 to 7) of Word, unless it is a 9; whether it did.
  [[gnu::always_inline]] static bool Count_On(std::uint64_t& Word, std::size_t Place)
  {
    // The digit's byte of the word: its place in memory, in the host's order.
    const auto Shift = static_cast<unsigned>(8 * (std::endian::native == std::endian::little ? Place : 7 - Place));
    if (((Word >> Shift) & 0xFF) == '9')
      return false;
    Word += std::uint64_t{1} << Shift;
    return true;
  }

  void Write_Digits()
  {
    std::array<char, Room> Digits{};
    Count = static_cast<std::size_t>(Put_Decimal(Digits.data(), Value) - Digits.data());
    std::memcpy(&First_Word, Digits.data(), sizeof First_Word);
    std::memcpy(&Second_Word, Digits.data() + sizeof First_Word, sizeof Second_Word);
  }

  std::uint32_t Value;
  std::size_t Count = 0;
  std::uint64_t First_Word = 0;
  std::uint64_t Second_Word = 0;
  static_assert(2 * sizeof(std::uint64_t) == Room && Room >= Longest_Decimal);
};
// The number is written whole into the head's room, past "Block ".
static_assert(Block_Prefix.size() + TLine_Number::Room <= Longest_Head);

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

// Grows Text, of which Used characters are written, to room for Count more: by a stretch at once,
// except inside the room the text already has, where a stretch stops at its end (growing past it
// would move the whole text for lines that may still fit). Out of line: only one line in some
// hundreds grows the text. A function of its own, not the writer's: the writer's address then
// never leaves the lines' loop, which can keep its members in registers.
[[gnu::noinline]] void Grow_Text(std::string& Text, std::size_t Used, std::size_t Count, std::size_t Stretch)
{
  const std::size_t Wanted = Used + std::max(Count, Stretch);
  Text.resize(Used + Count <= Text.capacity() ? std::min(Wanted, Text.capacity()) : Wanted);
}

// Many lines in a row are written straight into the text's own storage: the text grows by a
// stretch of lines at a time (its new room cleared once for all of them), each line is written
// there, and the text is cut to what was written when the writer ends (an exception included).
// The text's storage and size are held here, changed only where the writer changes the text: a
// line's stores of characters may alias any memory, so the text's own would be loaded again for
// every line.
class TLine_Writer
{
public:
  TLine_Writer(std::string& Text, std::size_t Stretch)
    : Text(Text), Begin(Text.data()), Size(Text.size()), Used(Text.size()), Stretch(Stretch)
  {
  }
  TLine_Writer(const TLine_Writer&) = delete;
  TLine_Writer& operator=(const TLine_Writer&) = delete;
  ~TLine_Writer() { Text.resize(Used); }

  // Room for Count characters at the end of what was written.
  char* Room_For(std::size_t Count)
  {
    if (Size - Used < Count)
    {
      Grow_Text(Text, Used, Count, Stretch);
      Take_Text();
    }
    return Begin + Used;
  }
  void Wrote_To(const char* End) { Used = static_cast<std::size_t>(End - Begin); }
  [[nodiscard]] std::size_t Used_Length() const { return Used; }
  void Escape_From(std::size_t Start)
  {
    Used = Escape_Written(Text, Start, Used);
    Take_Text();
  }

private:
  void Take_Text()
  {
    Begin = Text.data();
    Size = Text.size();
  }

  std::string& Text;
  char* Begin;
  std::size_t Size;
  std::size_t Used;
  std::size_t Stretch;
};

// The name of an indexed string, unescaped, written at Out, which has room for Longest_Name_Length.
std::size_t Longest_Name_Length(const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Place& Name)
{
  if (Name.Index == 0)
    return Name.Text_Length;
  return Gbx_Names_Table_Entry(List, Name.Index) ? List.String_Table[Name.Index].size() : Longest_Missing;
}

char* Put_Name(char* Out, const TImage_Reader& Reader, const TTMF_Challenge_Block_Address_List& List,
               const TGbx_String_Place& Name)
{
  if (Name.Index == 0)
    return Reader.Copy_Text_At(Name.Text_Offset, Name.Text_Length, Out);
  // A back-reference that names no entry: the table is never read there, and the line says so.
  if (!Gbx_Names_Table_Entry(List, Name.Index))
    return Put_Missing(Out, Name.Index);
  return Put(Out, List.String_Table[Name.Index]);
}

// "Block " + i + " (" + position + marker. Always inline: every line begins with it.
[[gnu::always_inline]] inline char* Put_Head(char* Out, const TLine_Number& Number, std::uint32_t Position,
                                             bool Back_Reference)
{
  Out = Number.Put(Put(Out, Block_Prefix));
  Out = Put_Hex_8(Put(Out, Offset_Prefix), Position);
  return Put(Out, Back_Reference ? Back_Reference_Marker : Held_Name_Marker);
}

// What a line reads of the walked list and of the entries it shows, taken once into plain values:
// a line's stores of characters may alias any memory, so what a line read through the list's own
// members would be loaded again for every line.
class TLine_Facts
{
public:
  TLine_Facts(const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Table& Shown_Entries,
              std::int32_t Size_Delta)
    : Offsets(List.Block_Offsets.data()), Last_Entries(List.Block_Last_String_Index.data()),
      Last_Entries_Count(List.Block_Last_String_Index.size()), Shown(Shown_Entries.View()),
      Table_Shown_As_Is(&Shown_Entries == &List.String_Table), Delta(static_cast<std::uint32_t>(Size_Delta))
  {
  }

  const std::uint32_t* Offsets;       // List.Block_Offsets
  const std::uint32_t* Last_Entries;  // List.Block_Last_String_Index
  std::size_t Last_Entries_Count;
  TGbx_String_Table::TView Shown;     // the entries as lines show them
  bool Table_Shown_As_Is;             // the shown entries are the list's own table
  std::uint32_t Delta;                // Size_Delta, added modulo 2^32
};

// One line through the writer, with a line end when With_Line_End, of the listed block Block_Index
// (below the list's count). A back-reference copies its entry's ready text; a held name is copied
// from the record and escaped there when it needs it.
// Always inline: out of line, the per-line facts go through memory, a fifth of a line's work.
template <bool With_Line_End>
[[gnu::always_inline]] inline void Write_Line(TLine_Writer& Writer, const TImage_Reader& Reader,
                                              const TLine_Facts& Facts, std::uint32_t Block_Index,
                                              const TLine_Number& Number)
{
  const std::uint32_t Offset = Facts.Offsets[Block_Index];
  TImage_Reader At = Reader;
  TTMF_Block_Record Record;
  // A record cut off by the image's end shows as an empty name of its own, as its read gives it.
  const TGbx_String_Place Name =
      At.Jump_To(Offset) && TMF_Read_Block_Record(At, Record) ? Record.Name : TGbx_String_Place{};
  const std::uint32_t Position = Offset + Facts.Delta;
  constexpr std::size_t Line_End_Size = With_Line_End ? Newline.size() : 0;
  if (Name.Index != 0)
  {
    const bool Named = Name.Index < Facts.Shown.Count;
    const std::string_view Shown = Named ? Facts.Shown[Name.Index] : std::string_view();
    char* Out = Put_Head(Writer.Room_For(Longest_Head + (Named ? Shown.size() : Longest_Missing) + Line_End_Size),
                         Number, Position, true);
    if (Named)
    {
      Copy_Plain_Bytes(Shown.data(), Out, Shown.size());
      Out += Shown.size();
    }
    else
      Out = Put_Missing(Out, Name.Index);
    if constexpr (With_Line_End)
      Out = Put(Out, Newline);
    Writer.Wrote_To(Out);
    return;
  }
  char* const Line = Writer.Room_For(Longest_Head + Name.Text_Length);
  char* const Name_At = Put_Head(Line, Number, Position, false);
  const std::size_t Name_Start = Writer.Used_Length() + static_cast<std::size_t>(Name_At - Line);
  Writer.Wrote_To(Reader.Copy_Text_At(Name.Text_Offset, Name.Text_Length, Name_At));
  // The walk appended the held name to the table as its entry for this block: when the record still
  // holds that text and the table needed no escaping, neither does the name. Else it is looked at.
  const std::uint32_t Entry =
      Block_Index < Facts.Last_Entries_Count ? Facts.Last_Entries[Block_Index] : Facts.Shown.Count;
  // The record's bytes in the image are compared, not their copy just written: reading bytes
  // back in other pieces than they were written in stalls the processor.
  const bool Shown_As_Is = Facts.Table_Shown_As_Is && Entry < Facts.Shown.Count &&
                           Facts.Shown[Entry].size() == Name.Text_Length &&
                           Reader.Holds_Text_At(Name.Text_Offset, Facts.Shown[Entry]);
  if (!Shown_As_Is)
    Writer.Escape_From(Name_Start);
  if constexpr (With_Line_End)
    Writer.Wrote_To(Put(Writer.Room_For(Newline.size()), Newline));
}
}

void TMF_Append_Block_Count_Line(std::string& Text, std::uint32_t Block_Count)
{
  char Line[Count_Prefix.size() + Longest_Decimal];
  Text.append(Line, Put_Decimal(Put(Line, Count_Prefix), Block_Count));
}

TTMF_Block_Lines::TTMF_Block_Lines(const TTMF_Challenge_Block_Address_List& List, std::int32_t Size_Delta)
  : Walked(List), Delta(Size_Delta), Shown_Entries(&List.String_Table)
{
  // One scan of all the texts at once: a map's names almost never need escaping.
  const TGbx_String_Table& Table = List.String_Table;
  if (!Gbx_Needs_Escaping(Table.Joined_Texts()))
    return;
  Escaped_Entries.Reserve(Table.Count(), Table.Joined_Texts().size() + 64);
  std::string Escaped;
  for (std::uint32_t Entry = 0; Entry < Table.Count(); ++Entry)
  {
    Escaped.clear();
    Gbx_Append_Escaped_Text(Escaped, Table[Entry]);
    Escaped_Entries.Append(Escaped);
  }
  Shown_Entries = &Escaped_Entries;
}

void TTMF_Block_Lines::Append_Line(std::string& Text, const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key,
                                   std::uint32_t Block_Index) const
{
  TLine_Writer Writer(Text, 0);
  Write_Line<false>(Writer, TImage_Reader(Image, Xor_Key), TLine_Facts(Walked, *Shown_Entries, Delta), Block_Index,
                    TLine_Number(Block_Index));
}

void TTMF_Block_Lines::Append_Lines(std::string& Text, const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key,
                                    std::uint32_t First_Block, std::uint32_t End_Block) const
{
  const TImage_Reader Reader(Image, Xor_Key);
  const std::uint32_t End = std::min(End_Block, Walked.Block_Count());
  TLine_Writer Writer(Text, std::min<std::size_t>(Lines_Stretch,
                                                  std::size_t{End - std::min(First_Block, End)} * Usual_Line_Length));
  const TLine_Facts Facts(Walked, *Shown_Entries, Delta);
  TLine_Number Number(First_Block);
  for (std::uint32_t Block_Index = First_Block; Block_Index < End; ++Block_Index, Number.Next())
    Write_Line<true>(Writer, Reader, Facts, Block_Index, Number);
}

void TMF_Append_Shown_Name(std::string& Text, const TImage_Reader& Reader,
                           const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Place& Name)
{
  TLine_Writer Writer(Text, 0);
  Writer.Wrote_To(Put_Name(Writer.Room_For(Longest_Name_Length(List, Name)), Reader, List, Name));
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
