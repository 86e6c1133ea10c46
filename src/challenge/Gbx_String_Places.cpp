/*
 * Turns a string's place, found earlier by the place readers, into an indexed string with its own
 * text.
 */
#include "challenge/Gbx_String_Places.h"

TGbx_Indexed_String Gbx_String_At(const TImage_Reader& Reader, const TGbx_String_Place& Place)
{
  TGbx_Indexed_String String;
  String.Index = Place.Index;
  String.Flags = Place.Flags;
  if (Place.Index == 0)
    String.Text = Reader.Text_At(Place.Text_Offset, Place.Text_Length);
  return String;
}
