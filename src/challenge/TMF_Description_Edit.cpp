#include "challenge/TMF_Description_Edit.h"

#include <algorithm>
#include <cstddef>

namespace
{
// Where one attribute's value lies in the text: from Begin (just past the opening quote) to End
// (the closing quote).
class TValue_Range
{
public:
  std::size_t Begin = 0;
  std::size_t End = 0;
};

bool Is_Space(char Character)
{
  return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r';
}

// A character that ends a tag's or an attribute's name.
bool Ends_Name(char Character)
{
  return Is_Space(Character) || Character == '=' || Character == '/' || Character == '>';
}

// The position just past Terminator from Position on, or npos when the text ends first.
std::size_t Past(std::string_view Xml, std::size_t Position, std::string_view Terminator)
{
  const std::size_t Found = Xml.find(Terminator, Position);
  return Found == std::string_view::npos ? Found : Found + Terminator.size();
}

// Reads the start tag whose name begins at Position and looks in it for Attribute when its name is
// Element (Wanted tells). Returns the position past the tag (npos when the tag is not closed); Range
// is set when the attribute was found.
std::size_t Read_Start_Tag(std::string_view Xml, std::size_t Position, std::string_view Element,
                           std::string_view Attribute, bool& Wanted, std::optional<TValue_Range>& Range)
{
  std::size_t Name_End = Position;
  while (Name_End < Xml.size() && !Ends_Name(Xml[Name_End]))
    ++Name_End;
  Wanted = Xml.substr(Position, Name_End - Position) == Element;
  std::size_t Cursor = Name_End;
  while (Cursor < Xml.size())
  {
    while (Cursor < Xml.size() && Is_Space(Xml[Cursor]))
      ++Cursor;
    if (Cursor >= Xml.size())
      break;
    if (Xml[Cursor] == '>')
      return Cursor + 1;
    if (Xml[Cursor] == '/')
    {
      ++Cursor;
      continue;
    }
    const std::size_t Attribute_Start = Cursor;
    while (Cursor < Xml.size() && !Ends_Name(Xml[Cursor]))
      ++Cursor;
    const std::string_view Name = Xml.substr(Attribute_Start, Cursor - Attribute_Start);
    while (Cursor < Xml.size() && Is_Space(Xml[Cursor]))
      ++Cursor;
    if (Name.empty() || Cursor >= Xml.size() || Xml[Cursor] != '=')
      return std::string_view::npos;
    ++Cursor;
    while (Cursor < Xml.size() && Is_Space(Xml[Cursor]))
      ++Cursor;
    if (Cursor >= Xml.size() || (Xml[Cursor] != '"' && Xml[Cursor] != '\''))
      return std::string_view::npos;
    const char Quote = Xml[Cursor];
    const std::size_t Value_Begin = Cursor + 1;
    const std::size_t Value_End = Xml.find(Quote, Value_Begin);
    if (Value_End == std::string_view::npos)
      return Value_End;
    if (Wanted && Name == Attribute && !Range)
      Range = TValue_Range{Value_Begin, Value_End};
    Cursor = Value_End + 1;
  }
  return std::string_view::npos;
}

// The value of Attribute in the first start tag named Element.
std::optional<TValue_Range> Find_Value(std::string_view Xml, std::string_view Element, std::string_view Attribute)
{
  std::size_t Cursor = 0;
  while (Cursor < Xml.size())
  {
    const std::size_t Open = Xml.find('<', Cursor);
    if (Open == std::string_view::npos)
      return std::nullopt;
    const std::string_view Rest = Xml.substr(Open);
    if (Rest.starts_with("<!--"))
      Cursor = Past(Xml, Open + 4, "-->");
    else if (Rest.starts_with("<![CDATA["))
      Cursor = Past(Xml, Open + 9, "]]>");
    else if (Rest.starts_with("<?"))
      Cursor = Past(Xml, Open + 2, "?>");
    else if (Rest.starts_with("<!") || Rest.starts_with("</"))
      Cursor = Past(Xml, Open + 2, ">");
    else
    {
      bool Is_Element = false;
      std::optional<TValue_Range> Range;
      Cursor = Read_Start_Tag(Xml, Open + 1, Element, Attribute, Is_Element, Range);
      if (Is_Element && Cursor != std::string_view::npos)
        return Range;
    }
  }
  return std::nullopt;
}
}

std::string TMF_Xml_Escaped(std::string_view Text)
{
  std::string Escaped;
  Escaped.reserve(Text.size());
  for (const char Character : Text)
  {
    switch (Character)
    {
    case '&':
      Escaped += "&amp;";
      break;
    case '<':
      Escaped += "&lt;";
      break;
    case '>':
      Escaped += "&gt;";
      break;
    case '"':
      Escaped += "&quot;";
      break;
    case '\'':
      Escaped += "&apos;";
      break;
    default:
      Escaped += Character;
    }
  }
  return Escaped;
}

std::optional<std::string> TMF_Set_Description_Attributes(std::string_view Xml,
                                                          const std::vector<TTMF_Xml_Attribute_Value>& Values)
{
  class TReplacement
  {
  public:
    TValue_Range Range;
    std::string Text;
  };
  std::vector<TReplacement> Replacements;
  for (const TTMF_Xml_Attribute_Value& Value : Values)
  {
    const std::optional<TValue_Range> Range = Find_Value(Xml, Value.Element, Value.Attribute);
    if (!Range)
      return std::nullopt;
    Replacements.push_back({*Range, TMF_Xml_Escaped(Value.Value)});
  }
  std::stable_sort(Replacements.begin(), Replacements.end(),
            [](const TReplacement& Left, const TReplacement& Right) { return Left.Range.Begin < Right.Range.Begin; });
  std::string Result;
  std::size_t Copied = 0;
  for (const TReplacement& Replacement : Replacements)
  {
    // The same attribute asked twice: the first value given wins, as a second write would undo it.
    if (Replacement.Range.Begin < Copied)
      continue;
    Result.append(Xml.substr(Copied, Replacement.Range.Begin - Copied));
    Result += Replacement.Text;
    Copied = Replacement.Range.End;
  }
  Result.append(Xml.substr(Copied));
  return Result;
}
