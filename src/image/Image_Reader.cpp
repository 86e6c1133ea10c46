/*
 * Unscrambles runs of image bytes into strings and vectors: the text calls leave the cursor alone,
 * while Read_Bytes checks the extent itself and advances.
 */
#include "image/Image_Reader.h"

std::string TImage_Reader::Text_At(std::uint32_t Offset, std::uint32_t Count) const
{
  std::string Text;
  Append_Text_At(Offset, Count, Text);
  return Text;
}

void TImage_Reader::Append_Text_At(std::uint32_t Offset, std::uint32_t Count, std::string& Text) const
{
  const std::size_t Start = Text.size();
  // Resized before data() is taken, since growth may move the characters.
  Text.resize(Start + Count);
  Copy_Text_At(Offset, Count, Text.data() + Start);
}

bool TImage_Reader::Read_Bytes(std::uint32_t Count, std::vector<std::uint8_t>& Plain)
{
  // Checked before the resize, so a count too large leaves Plain as it was and allocates nothing.
  if (!Fits(Count))
    return false;
  Plain.resize(Count);
  Xor_Copy_Bytes(Bytes + Cursor, Plain.data(), Count, Xor_Key);
  Cursor += Count;
  return true;
}
