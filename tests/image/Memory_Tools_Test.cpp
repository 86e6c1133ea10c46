/*
 * Pins down helpers that read, write, copy and compare bytes in a growable array whose contents
 * are stored XORed with a one-byte key. Most tests store plain bytes, act at a cursor, and then
 * check both the bytes and where the cursor ended. One rule runs through them: a byte that is
 * missing counts as a stored 0, and so reads as the key itself, not as 0. Copies within one image
 * are compared with a plain model that moves one byte at a time.
 */
#include "image/Memory_Tools.h"

#include "image/Image_Reader.h"

#include "Byte_Literals.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Runs each test once for every key listed in the Keys suite, so nothing may depend on one
// particular key.
class Scrambled : public ::testing::TestWithParam<std::uint8_t>
{
protected:
  std::uint8_t Key() const { return GetParam(); }
};

// The bytes 0x34, 0x12 read as 0x1234, low byte first. The flag before the key decides whether the
// cursor moves on: with false it stays at 0, with true it ends at 2.
TEST_P(Scrambled, Word_Reads_Little_Endian_And_Writes_The_Same_Bytes_Back)
{
  TFlexible_Byte_Array Image = Stored_Image({0x34, 0x12, 0xAA}, Key());
  const TFlexible_Byte_Array Before = Image;
  std::uint32_t Cursor = 0;
  EXPECT_EQ(Read_Word(Image, Cursor, false, Key()), 0x1234);
  EXPECT_EQ(Cursor, 0u);
  Write_Word(Image, Cursor, 0x1234, false, Key());
  EXPECT_EQ(Image, Before);
  EXPECT_EQ(Cursor, 0u);
  EXPECT_EQ(Read_Word(Image, Cursor, true, Key()), 0x1234);
  EXPECT_EQ(Cursor, 2u);
}

// A write at the very end, offset 9, must make the length 9 + 4 = 13 with nothing added beyond
// that. The value lands low byte first, as 00 30 04 03.
TEST_P(Scrambled, Cardinal_Write_Grows_To_Exactly_What_It_Writes)
{
  TFlexible_Byte_Array Image = Stored_Image(Bytes(9, 0x47), Key());
  std::uint32_t Cursor = 9;
  Write_Cardinal(Image, Cursor, 0x03043000, true, Key());
  EXPECT_EQ(Cursor, 13u);
  EXPECT_EQ(Plain_Bytes(Image, Key()), Join({Bytes(9, 0x47), {0x00, 0x30, 0x04, 0x03}}));
  Cursor = 9;
  EXPECT_EQ(Read_Cardinal(Image, Cursor, true, Key()), 0x03043000u);
  EXPECT_EQ(Cursor, 13u);
}

TEST_P(Scrambled, Growth_Adds_Stored_Zeros_And_Never_Shrinks)
{
  TFlexible_Byte_Array Large = Stored_Image(Bytes(100, 1), Key());
  std::uint32_t Cursor = 0;
  Write_Word(Large, Cursor, 7, true, Key());
  EXPECT_EQ(Large.Length(), 100u);

  TFlexible_Byte_Array Small = Stored_Image({1, 2, 3, 4, 5}, Key());
  // Writing 2 bytes at offset 10 of a 5 byte image gives a length of 12 and leaves a gap from 5 to
  // 9. The gap is stored as 0, which reads back as the key, hence the Bytes(5, Key()) below.
  Cursor = 10;
  Write_Word(Small, Cursor, 0xBEEF, false, Key());
  ASSERT_EQ(Small.Length(), 12u);
  for (std::uint32_t Offset = 5; Offset < 10; ++Offset)
    EXPECT_EQ(Small[Offset], 0) << Offset;
  EXPECT_EQ(Plain_Bytes(Small, Key()), Join({{1, 2, 3, 4, 5}, Bytes(5, Key()), {0xEF, 0xBE}}));
}

// A read at or past the end never leaves the image: each missing byte reads as a stored 0.
TEST_P(Scrambled, Numbers_Read_Past_The_End_As_Stored_Zeros)
{
  const TFlexible_Byte_Array Image = Stored_Image({0x11, 0x22}, Key());
  std::uint32_t Cursor = 1;
  const std::uint32_t Missing = Key();
  // Only the lowest byte is there; the other three read as the key. With key 0x5A the result is
  // 0x5A5A5A22. The cursor still moves by 4, to 5, past the image's length of 2.
  EXPECT_EQ(Read_Cardinal(Image, Cursor, true, Key()), 0x22u | Missing << 8 | Missing << 16 | Missing << 24);
  EXPECT_EQ(Cursor, 5u);
  // At the largest offset, the offset of the second byte does not fit in 32 bits. It must not wrap
  // to 0 and fetch the image's first byte.
  Cursor = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(Read_Word(Image, Cursor, false, Key()), Missing | Missing << 8);
  const TFlexible_Byte_Array Empty;
  Cursor = 0;
  EXPECT_EQ(Read_Word(Empty, Cursor, false, Key()), Missing | Missing << 8);
}

// Unlike the numbers, a text is read whole or not at all. A run that reaches past the end gives an
// empty text and leaves the cursor alone, even when it was asked to move.
TEST_P(Scrambled, Chars_Read_Only_Runs_Lying_Wholly_Inside)
{
  const TFlexible_Byte_Array Image = Stored_Image(Text_Bytes("GBXabc"), Key());
  const std::uint32_t Length = Image.Length();
  std::uint32_t Cursor = Length - 3;
  EXPECT_EQ(Read_Chars(Image, Cursor, 3, true, Key()), "abc");
  EXPECT_EQ(Cursor, Length);
  Cursor = Length - 2;
  EXPECT_EQ(Read_Chars(Image, Cursor, 3, true, Key()), "");
  EXPECT_EQ(Cursor, Length - 2);
  Cursor = 1;
  EXPECT_EQ(Read_Chars(Image, Cursor, 0, true, Key()), "");
  EXPECT_EQ(Cursor, 1u);
  // In 32 bits 1 + 0xFFFFFFFF wraps to 0, so a bounds check on that sum would wrongly let this
  // count through.
  EXPECT_EQ(Read_Chars(Image, Cursor, std::numeric_limits<std::uint32_t>::max(), true, Key()), "");
  EXPECT_EQ(Cursor, 1u);
  EXPECT_EQ(Read_Chars(Image, Cursor, 2, false, Key()), "BX");
  EXPECT_EQ(Cursor, 1u);
}

TEST_P(Scrambled, Chars_Write_Grows_And_An_Empty_Text_Changes_Nothing)
{
  TFlexible_Byte_Array Image = Stored_Image({'x', 'y'}, Key());
  std::uint32_t Cursor = 1;
  Write_Chars(Image, Cursor, "", true, Key());
  EXPECT_EQ(Plain_Bytes(Image, Key()), (Bytes{'x', 'y'}));
  EXPECT_EQ(Cursor, 1u);
  // Seven characters written at offset 1 replace the y and grow the image to 8 bytes, which is
  // where the cursor ends.
  Write_Chars(Image, Cursor, "Stadium", true, Key());
  EXPECT_EQ(Plain_Bytes(Image, Key()), Text_Bytes("xStadium"));
  EXPECT_EQ(Cursor, 8u);
  Cursor = 0;
  // A character above 0x7F must be stored as that one byte, neither encoded as several nor changed
  // by the sign of char.
  Write_Chars(Image, Cursor, "\xE9", false, Key());
  EXPECT_EQ(Plain_Bytes(Image, Key())[0], 0xE9);
  EXPECT_EQ(Cursor, 0u);
}

// With key 0x00 stored and plain bytes are the same. The other keys make them differ, so a
// forgotten XOR fails there.
INSTANTIATE_TEST_SUITE_P(Keys, Scrambled, ::testing::Values(0x00, 0x5A, 0xA5, 0xFE));

// XOR with the same key twice gives the first value back, so Xor_Bytes on a stored image has to
// leave its plain bytes.
TEST(Scramble, Key_Zero_Stores_Plain_Bytes_And_Xor_Bytes_Toggles_Every_Byte)
{
  EXPECT_EQ(Stored_Image({1, 2, 0xFF}, 0).Stored_Bytes(), (Bytes{1, 2, 0xFF}));
  TFlexible_Byte_Array Image = Stored_Image(Counting_Bytes(1000), 0x3C);
  Xor_Bytes(Image, 0x3C);
  EXPECT_EQ(Image.Stored_Bytes(), Counting_Bytes(1000));
}

// The copy gives every byte XOR the key, whatever the length (the inline copy of 8 to 32 bytes,
// each tail of the 32-byte and 8-byte steps), the alignment of either end and the key; in place
// as well.
TEST(Scramble, Xor_Copy_Gives_Every_Byte_Xor_The_Key_At_Any_Length_And_Alignment)
{
  // Long enough for every read below: at most 7 + 140 bytes for the copy and 140 + 16 for the one
  // in place.
  const Bytes Source = Counting_Bytes(300, 0x11);
  for (const std::uint8_t Key : {std::uint8_t{0x00}, std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}})
    for (std::size_t Count = 0; Count <= 140; ++Count)
      for (std::size_t Shift = 0; Shift < 8; ++Shift)
      {
        SCOPED_TRACE(testing::Message() << "key " << int{Key} << ", count " << Count << ", shift " << Shift);
        // The copy gets 16 bytes of room more than it needs, filled with 0xEE. With a shift of at
        // most 7, at least 9 of them lie behind the copy, so a write past either end changes one
        // and is seen.
        Bytes Expected(Count + 16, 0xEE);
        for (std::size_t Place = 0; Place < Count; ++Place)
          Expected[Shift + Place] = Source[7 - Shift + Place] ^ Key;
        Bytes Copied(Count + 16, 0xEE);
        // Source and destination shift in opposite directions: at shift 0 they start at offsets 7
        // and 0, at shift 7 at 0 and 7. So both alignments change from round to round.
        Xor_Copy_Bytes(Source.data() + 7 - Shift, Copied.data() + Shift, Count, Key);
        ASSERT_EQ(Copied, Expected);

        Bytes In_Place(Source.begin(), Source.begin() + static_cast<std::ptrdiff_t>(Count + 16));
        Xor_Copy_Bytes(In_Place.data() + Shift, In_Place.data() + Shift, Count, Key);
        for (std::size_t Place = 0; Place < In_Place.size(); ++Place)
        {
          // Bytes outside the range must keep their old value, and those inside must be changed
          // exactly once though source and destination are the same.
          const bool Inside = Place >= Shift && Place < Shift + Count;
          ASSERT_EQ(In_Place[Place], Inside ? Source[Place] ^ Key : Source[Place]) << Place;
        }
      }
}

// The reader's comparison of a text with the bytes it reads: every byte counts, in every word the
// comparison takes, at every length (the short, the usual and the long ways alike).
TEST(Image_Reader, Holds_Text_At_Compares_Every_Byte_At_Any_Length)
{
  // The text is taken from offset 3 and is at most 70 long, so it ends by offset 73 and stays
  // within the 80 bytes.
  const Bytes Plain = Counting_Bytes(80, 0x41);
  for (const std::uint8_t Key : {std::uint8_t{0x00}, std::uint8_t{0x3C}})
    for (std::uint32_t Size = 0; Size <= 70; ++Size)
    {
      SCOPED_TRACE(testing::Message() << "key " << int{Key} << ", size " << Size);
      const TFlexible_Byte_Array Image = Stored_Image(Plain, Key);
      const TImage_Reader Reader(Image, Key);
      std::string Text(Plain.begin() + 3, Plain.begin() + 3 + Size);
      EXPECT_TRUE(Reader.Holds_Text_At(3, Text));
      for (std::uint32_t Place = 0; Place < Size; ++Place)
        for (const char Flip : {'\x01', '\x80'})
        {
          std::string Other = Text;
          Other[Place] = static_cast<char>(Other[Place] ^ Flip);
          ASSERT_FALSE(Reader.Holds_Text_At(3, Other)) << Place;
        }
    }
}

// The room for edits a loaded image gets: a sixteenth, at least 64 KiB, never past 4 GiB - 1.
TEST(Edit_Room, Is_A_Sixteenth_At_Least_64_KiB_Up_To_The_Largest_Length)
{
  constexpr std::uint32_t Largest = std::numeric_limits<std::uint32_t>::max();
  // For small images the minimum wins: a sixteenth of 1000 is 62, so 65536 is added. At 1 MiB a
  // sixteenth is just 65536, and at 20 MiB it is 20 << 16. Near the top the sum would pass 32
  // bits, so it stops at the largest length.
  EXPECT_EQ(Image_Capacity_With_Edit_Room(0), 65536u);
  EXPECT_EQ(Image_Capacity_With_Edit_Room(1000), 1000u + 65536u);
  EXPECT_EQ(Image_Capacity_With_Edit_Room(1u << 20), (1u << 20) + 65536u);
  EXPECT_EQ(Image_Capacity_With_Edit_Room(20u << 20), (20u << 20) + (20u << 16));
  EXPECT_EQ(Image_Capacity_With_Edit_Room(Largest - 65536), Largest);
  EXPECT_EQ(Image_Capacity_With_Edit_Room(Largest), Largest);
}

// The image's storage leaves growth uninitialised for writing over: a growth to a length still
// stores 0 in every new byte, even where bytes cut off before still lie in the storage's room.
TEST(Byte_Array, Growth_Stores_Zeros_Where_Cut_Off_Bytes_Lay_And_Growth_For_Overwrite_Keeps_Bytes)
{
  TFlexible_Byte_Array Image(Bytes(64, 0xAB));
  // Cuts the length but may leave the old 0xAB bytes in the storage. Growing back must write zeros
  // over them and not bring them to light again.
  Image.Set_Length(8);
  Image.Set_Length(64);
  EXPECT_EQ(Image.Stored_Bytes(), Join({Bytes(8, 0xAB), Bytes(56, 0)}));

  Image.Set_Length_For_Overwrite(4);
  Image.Set_Length_For_Overwrite(4096);
  ASSERT_EQ(Image.Length(), 4096u);
  // Only the 4 bytes held before are compared, since the content of the new ones is left open
  // until the caller writes them.
  EXPECT_EQ(Bytes(Image.Data(), Image.Data() + 4), Bytes(4, 0xAB));
}

// Copies, assignments and every growth past the storage's room keep the bytes held, whatever the
// lengths on either side (empty, shorter, longer).
TEST(Byte_Array, Copies_And_Growth_Past_Its_Room_Keep_Every_Byte)
{
  // Every length is assigned over every other, itself included, which covers empty, growing,
  // shrinking and equal sizes.
  const std::vector<std::uint32_t> Lengths = {0, 1, 7, 100, 70000};
  for (const std::uint32_t From_Length : Lengths)
    for (const std::uint32_t To_Length : Lengths)
    {
      SCOPED_TRACE(testing::Message() << From_Length << " bytes over " << To_Length);
      const TFlexible_Byte_Array From(Counting_Bytes(From_Length));
      TFlexible_Byte_Array To(Bytes(To_Length, 0xEE));
      To = From;
      EXPECT_EQ(To.Stored_Bytes(), Counting_Bytes(From_Length));
      const TFlexible_Byte_Array Copy(To);
      EXPECT_EQ(Copy, From);
    }

  TFlexible_Byte_Array Image(Counting_Bytes(100));
  // Assigning an image to itself must not lose its bytes, as it would if the storage were released
  // before being copied from.
  const TFlexible_Byte_Array& Same = Image;
  Image = Same;
  EXPECT_EQ(Image.Stored_Bytes(), Counting_Bytes(100));
  // Reserving adds room only; the length stays 100, or the comparison below would find extra
  // bytes.
  Image.Reserve(5000);
  EXPECT_EQ(Image.Stored_Bytes(), Counting_Bytes(100));
  Image.Set_Length(10000);
  EXPECT_EQ(Image.Stored_Bytes(), Join({Counting_Bytes(100), Bytes(9900, 0)}));
  Image.Set_Length_For_Overwrite(30000);
  EXPECT_EQ(Bytes(Image.Data(), Image.Data() + 10000), Join({Counting_Bytes(100), Bytes(9900, 0)}));
}

TEST(Copy_Bytes, A_Count_Of_Zero_Changes_Nothing)
{
  TFlexible_Byte_Array Source = Stored_Image({1, 2, 3}, 0);
  TFlexible_Byte_Array Destination = Stored_Image({9}, 0);
  // The cursor lies past the destination's single byte, so a copy that made room before looking at
  // the count would grow it.
  std::uint32_t Cursor = 5;
  Copy_Bytes(Source, 0, Destination, Cursor, 0, true);
  EXPECT_EQ(Destination.Stored_Bytes(), (Bytes{9}));
  EXPECT_EQ(Cursor, 5u);
}

TEST(Copy_Bytes, Moves_Stored_Bytes_Unchanged_And_Grows_The_Destination)
{
  const TFlexible_Byte_Array Source = Stored_Image({1, 2, 3, 4, 5}, 0x77);
  TFlexible_Byte_Array Destination = Stored_Image({9, 9}, 0x77);
  std::uint32_t Cursor = 1;
  // Takes the source's 3, 4, 5 and puts them from offset 1 on, so one 9 stays and the length
  // becomes 4. The bytes are moved as stored; they read right afterwards only because both images
  // use the same key.
  Copy_Bytes(Source, 2, Destination, Cursor, 3, true);
  EXPECT_EQ(Plain_Bytes(Destination, 0x77), (Bytes{9, 3, 4, 5}));
  EXPECT_EQ(Cursor, 4u);
  Copy_Bytes(Source, 0, Destination, Cursor, 1, false);
  EXPECT_EQ(Plain_Bytes(Destination, 0x77), (Bytes{9, 3, 4, 5, 1}));
  EXPECT_EQ(Cursor, 4u);
}

TEST(Copy_Bytes, Source_Bytes_Past_Its_End_Copy_As_Stored_Zeros)
{
  const TFlexible_Byte_Array Source = Stored_Image({1, 2, 3}, 0);
  TFlexible_Byte_Array Destination;
  std::uint32_t Cursor = 0;
  // Offsets 1 and 2 exist and give 2 and 3, the other three lie past the end and give 0. The next
  // copy starts wholly past the end and still adds its two zeros and moves the cursor.
  Copy_Bytes(Source, 1, Destination, Cursor, 5, true);
  EXPECT_EQ(Destination.Stored_Bytes(), (Bytes{2, 3, 0, 0, 0}));
  Copy_Bytes(Source, 1000, Destination, Cursor, 2, true);
  EXPECT_EQ(Destination.Stored_Bytes(), (Bytes{2, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Cursor, 7u);
}

// Within one image, a copy from Distance bytes back repeats those bytes, exactly as a copy one
// byte at a time from the lowest offset up; a copy forward reads the bytes as they were.
struct TOverlap_Case
{
  std::uint32_t Image_Length;
  std::uint32_t Source_Offset;
  std::uint32_t Destination_Cursor;
  std::uint32_t Count;
};

// GoogleTest calls this to describe a failing case; without it the struct would be printed as raw
// bytes.
void PrintTo(const TOverlap_Case& Case, std::ostream* Out)
{
  *Out << "length " << Case.Image_Length << ", from " << Case.Source_Offset << " to " << Case.Destination_Cursor
       << ", count " << Case.Count;
}

class Copy_Within_One_Image : public ::testing::TestWithParam<TOverlap_Case>
{
};

// The model the real copy is measured against. It favours being obvious over speed, and works on
// its own copy of the bytes.
Bytes Copied_One_Byte_At_A_Time(Bytes Image, const TOverlap_Case& Case)
{
  if (Case.Count == 0)
    return Image;
  // Grows to the full length before copying, so a source offset past the old end but within the
  // new one finds a 0 or a byte already written by this copy. The sum is taken in size_t.
  if (Image.size() < std::size_t{Case.Destination_Cursor} + Case.Count)
    Image.resize(std::size_t{Case.Destination_Cursor} + Case.Count, 0);
  for (std::uint32_t Index = 0; Index < Case.Count; ++Index)
  {
    const std::size_t From = std::size_t{Case.Source_Offset} + Index;
    // Reads the image while it is being written, so bytes just copied can be the source of later
    // ones. For length 8, from 4 to 5, count 6, the byte at offset 4 is carried on through offsets
    // 5 to 10.
    Image[Case.Destination_Cursor + Index] = From < Image.size() ? Image[From] : 0;
  }
  return Image;
}

TEST_P(Copy_Within_One_Image, Gives_The_Bytes_Of_A_Copy_One_Byte_At_A_Time)
{
  const TOverlap_Case& Case = GetParam();
  const Bytes Original = Counting_Bytes(Case.Image_Length, 1);
  // Key 0 keeps stored and plain bytes equal, so the model can work on the plain bytes directly.
  TFlexible_Byte_Array Image = Stored_Image(Original, 0);
  std::uint32_t Cursor = Case.Destination_Cursor;
  Copy_Bytes(Image, Case.Source_Offset, Image, Cursor, Case.Count, true);
  EXPECT_EQ(Image.Stored_Bytes(), Copied_One_Byte_At_A_Time(Original, Case));
  EXPECT_EQ(Cursor, Case.Destination_Cursor + Case.Count);
}

INSTANTIATE_TEST_SUITE_P(Overlaps, Copy_Within_One_Image,
                         ::testing::Values(TOverlap_Case{8, 4, 5, 6},      // one back, growing past the end
                                           TOverlap_Case{20, 4, 5, 6},     // one back, inside
                                           TOverlap_Case{20, 2, 5, 12},    // three back
                                           TOverlap_Case{10, 0, 7, 5000},  // large run, grows the image a lot
                                           TOverlap_Case{30, 9, 2, 15},    // forward onto itself
                                           TOverlap_Case{30, 10, 10, 15},  // onto itself
                                           TOverlap_Case{30, 0, 20, 5},    // no overlap
                                           TOverlap_Case{6, 4, 1, 9}));    // source past the end

// Copies 6 bytes from offset 4 to offset 5, so each byte read is the one just written. The image
// grows to 11 bytes: 4 zeros and the 0xAB seven times. It is stored under a key, which shows that
// repeating stored bytes repeats the plain ones too.
TEST(Copy_Bytes, One_Byte_Back_Repeats_That_Byte)
{
  TFlexible_Byte_Array Image = Stored_Image({0, 0, 0, 0, 0xAB}, 0x11);
  std::uint32_t Cursor = 5;
  Copy_Bytes(Image, 4, Image, Cursor, 6, false);
  EXPECT_EQ(Plain_Bytes(Image, 0x11), Join({Bytes(4, 0), Bytes(7, 0xAB)}));
  EXPECT_EQ(Cursor, 5u);
}
}
