#include "image/Base_Structure.h"

#include <algorithm>
#include <cstring>
#include <utility>

TFlexible_Byte_Array::TFlexible_Byte_Array(const std::vector<std::uint8_t>& Stored_Bytes)
{
  Assign(Stored_Bytes.data(), static_cast<std::uint32_t>(Stored_Bytes.size()));
}

TFlexible_Byte_Array::TFlexible_Byte_Array(const TFlexible_Byte_Array& Other)
{
  Assign(Other.Data(), Other.Count);
}

TFlexible_Byte_Array& TFlexible_Byte_Array::operator=(const TFlexible_Byte_Array& Other)
{
  if (this != &Other)
    Assign(Other.Data(), Other.Count);
  return *this;
}

TFlexible_Byte_Array::TFlexible_Byte_Array(TFlexible_Byte_Array&& Other) noexcept
    : Storage(std::move(Other.Storage)), Count(std::exchange(Other.Count, 0)), Room(std::exchange(Other.Room, 0))
{
}

TFlexible_Byte_Array& TFlexible_Byte_Array::operator=(TFlexible_Byte_Array&& Other) noexcept
{
  Storage = std::move(Other.Storage);
  Count = std::exchange(Other.Count, 0);
  Room = std::exchange(Other.Room, 0);
  return *this;
}

bool operator==(const TFlexible_Byte_Array& Left, const TFlexible_Byte_Array& Right)
{
  return Left.Count == Right.Count && (Left.Count == 0 || std::memcmp(Left.Data(), Right.Data(), Left.Count) == 0);
}

void TFlexible_Byte_Array::Set_Length(std::uint32_t New_Length)
{
  Room_For(New_Length);
  if (New_Length > Count)
    std::memset(Data() + Count, 0, New_Length - Count);
  Count = New_Length;
}

void TFlexible_Byte_Array::Set_Length_For_Overwrite(std::uint32_t New_Length)
{
  Room_For(New_Length);
  Count = New_Length;
}

void TFlexible_Byte_Array::Clear()
{
  Storage.reset();
  Count = 0;
  Room = 0;
}

void TFlexible_Byte_Array::Reserve(std::uint32_t New_Capacity)
{
  if (New_Capacity > Room)
    Move_To_New_Buffer(New_Capacity);
}

void TFlexible_Byte_Array::Room_For(std::uint32_t New_Length)
{
  if (New_Length <= Room)
    return;
  // At least doubling, as a vector grows, so that a run of small growths moves the bytes a few times.
  const std::uint64_t Doubled = std::uint64_t{2} * Count;
  Move_To_New_Buffer(static_cast<std::uint32_t>(std::clamp<std::uint64_t>(Doubled, New_Length, Largest_Image_Length)));
}

void TFlexible_Byte_Array::Move_To_New_Buffer(std::uint32_t New_Room)
{
  // Left uninitialised: the bytes held are copied in, and every later growth writes its own.
  auto Grown = std::make_unique_for_overwrite<std::uint8_t[]>(New_Room);
  if (Count != 0)
    std::memcpy(Grown.get(), Data(), Count);
  Storage = std::move(Grown);
  Room = New_Room;
}

void TFlexible_Byte_Array::Assign(const std::uint8_t* From, std::uint32_t Bytes_Count)
{
  // A buffer too small is made anew and holds just the bytes, as a vector's copy does; otherwise
  // the bytes held are written over where they lie.
  if (Bytes_Count > Room)
  {
    Storage = std::make_unique_for_overwrite<std::uint8_t[]>(Bytes_Count);
    Room = Bytes_Count;
  }
  Count = Bytes_Count;
  if (Bytes_Count != 0)
    std::memcpy(Data(), From, Bytes_Count);
}

std::uint32_t Image_Capacity_With_Edit_Room(std::uint32_t Length)
{
  // A sixteenth keeps the room small next to the image (the pages past its end are never touched
  // unless it grows into them); 64 KiB covers any run of renames on a small map.
  constexpr std::uint64_t Least_Room = 64 * 1024;
  const std::uint64_t Room = std::max<std::uint64_t>(Least_Room, Length / 16);
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{Length} + Room, Largest_Image_Length));
}

void Xor_Copy_Many_Bytes(const void* From, void* To, std::size_t Count, std::uint8_t Xor_Key)
{
  // The byte 0 changes nothing: a plain copy, skipped for no bytes, whose pointers may then be null.
  if (Xor_Key == 0)
  {
    if (Count != 0)
      std::memmove(To, From, Count);
    return;
  }
  const auto* In = static_cast<const std::uint8_t*>(From);
  auto* Out = static_cast<std::uint8_t*>(To);
  // Whole 64-bit words XOR a word of scramble bytes: every byte of the pattern is the same, so the
  // host's byte order does not matter. Four words a step, which the compiler turns into vector
  // operations at any optimisation level that vectorises; a byte loop it would leave byte by byte.
  // Each word is a variable of its own: an array of them would also be stored to the stack at
  // every step, which halved the speed.
  const std::uint64_t Pattern = 0x0101010101010101u * Xor_Key;
  std::size_t Done = 0;
  for (; Count - Done >= 32; Done += 32)
  {
    std::uint64_t First = 0;
    std::uint64_t Second = 0;
    std::uint64_t Third = 0;
    std::uint64_t Fourth = 0;
    std::memcpy(&First, In + Done, 8);
    std::memcpy(&Second, In + Done + 8, 8);
    std::memcpy(&Third, In + Done + 16, 8);
    std::memcpy(&Fourth, In + Done + 24, 8);
    First ^= Pattern;
    Second ^= Pattern;
    Third ^= Pattern;
    Fourth ^= Pattern;
    std::memcpy(Out + Done, &First, 8);
    std::memcpy(Out + Done + 8, &Second, 8);
    std::memcpy(Out + Done + 16, &Third, 8);
    std::memcpy(Out + Done + 24, &Fourth, 8);
  }
  for (; Count - Done >= 8; Done += 8)
  {
    std::uint64_t Word;
    std::memcpy(&Word, In + Done, sizeof Word);
    Word ^= Pattern;
    std::memcpy(Out + Done, &Word, sizeof Word);
  }
  for (; Done < Count; ++Done)
    Out[Done] = static_cast<std::uint8_t>(In[Done] ^ Xor_Key);
}

void Xor_Bytes(TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  if (Xor_Key != 0)
    Xor_Copy_Bytes(Image.Data(), Image.Data(), Image.Length(), Xor_Key);
}
