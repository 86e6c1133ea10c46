#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Edits of the description's XML text (header chunk 0x03043005) that change attribute values and
// nothing else: every other byte of the text stays as the game wrote it, so that a reader comparing
// the text before and after finds only the values changed.

// One attribute value to write: Attribute of the first start tag named Element. Value is plain
// UTF-8; it is escaped when written.
class TTMF_Xml_Attribute_Value
{
public:
  std::string Element;
  std::string Attribute;
  std::string Value;
};

// The text with each value written in place of its attribute's, inside the attribute's own quotes.
// Comments, processing instructions, CDATA sections and declarations are stepped over, never taken
// for tags. Nothing when an element or attribute is not found, or a tag is not closed: the caller
// keeps the text it has.
[[nodiscard]] std::optional<std::string> TMF_Set_Description_Attributes(
  std::string_view Xml, const std::vector<TTMF_Xml_Attribute_Value>& Values);

// The text as an attribute value: & < > " and ' as &amp; &lt; &gt; &quot; and &apos;, as the game
// writes a name with an apostrophe; every other byte as it is.
[[nodiscard]] std::string TMF_Xml_Escaped(std::string_view Text);
