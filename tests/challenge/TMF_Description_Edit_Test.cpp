/*
 * Checks the editing of attribute values in a map's XML description, done on the text itself so
 * that whatever was not asked for stays byte for byte. Each edit names an element, an attribute
 * and an unescaped value. The result is the whole new text, or nothing when any of the tested
 * requests cannot be met.
 */
#include "challenge/TMF_Description_Edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
const std::string Game_Xml =
  "<header type=\"challenge\" version=\"TMc.6\" exever=\"2.11.26\"><ident uid=\"bdRAEzLox4g3r7kO6jXpS7dv7l8\" "
  "name=\"$o$fffEHEMC $000- $f00Akantor&apos;s $fffMap\" author=\"malavolti\"/><desc envir=\"Stadium\" "
  "mood=\"Sunset\" type=\"Race\" nblaps=\"0\" price=\"624\" /><times bronze=\"55000\" silver=\"44000\" "
  "gold=\"39000\" authortime=\"36590\" authorscore=\"36590\"/><deps></deps></header>";

// Builds expected texts by replacing the first place where From occurs. From must be present,
// since replace throws when find comes back with npos.
std::string With(std::string Text, const std::string& From, const std::string& To)
{
  Text.replace(Text.find(From), From.size(), To);
  return Text;
}

TEST(Description_Edit, Escapes_As_The_Game_Does)
{
  EXPECT_EQ(TMF_Xml_Escaped("Akantor's <$f00Map> & \"more\""),
            "Akantor&apos;s &lt;$f00Map&gt; &amp; &quot;more&quot;");
  EXPECT_EQ(TMF_Xml_Escaped("$o$fffÉté"), "$o$fffÉté");
}

TEST(Description_Edit, Changes_Only_The_Values_Asked)
{
  // The edits come in another order than in the text: name before uid, gold before bronze. Values
  // also change length, so an edit must not rely on positions found before an earlier one.
  const std::optional<std::string> Edited = TMF_Set_Description_Attributes(
    Game_Xml, {{"ident", "name", "Tom & Jerry's"}, {"times", "gold", "40000"}, {"times", "bronze", "60000"},
               {"ident", "uid", "NewUid"}});
  ASSERT_TRUE(Edited);
  std::string Expected = With(Game_Xml, "$o$fffEHEMC $000- $f00Akantor&apos;s $fffMap", "Tom &amp; Jerry&apos;s");
  Expected = With(Expected, "gold=\"39000\"", "gold=\"40000\"");
  Expected = With(Expected, "bronze=\"55000\"", "bronze=\"60000\"");
  Expected = With(Expected, "bdRAEzLox4g3r7kO6jXpS7dv7l8", "NewUid");
  EXPECT_EQ(*Edited, Expected);
}

TEST(Description_Edit, Keeps_The_Attribute_Quotes_And_Steps_Over_What_Is_No_Tag)
{
  // The comment and the CDATA section hold decoy ident elements that must be passed over. The real
  // one has spaces around an equals sign and a single-quoted value with double quotes inside, so a
  // value ends only at the kind of quote that opened it.
  const std::string Xml = "<?xml version=\"1.0\"?><!-- <ident name=\"comment\"/> --><header>"
                          "<![CDATA[<ident name=\"data\"/>]]><ident uid = 'U' name='Old \"one\"'/></header>";
  const std::optional<std::string> Edited = TMF_Set_Description_Attributes(Xml, {{"ident", "name", "New"}});
  ASSERT_TRUE(Edited);
  EXPECT_EQ(*Edited, With(Xml, "'Old \"one\"'", "'New'"));
}

TEST(Description_Edit, Refuses_What_It_Cannot_Find)
{
  // No such attribute, no such element, an element whose name only begins like it, a tag left open.
  EXPECT_EQ(TMF_Set_Description_Attributes(Game_Xml, {{"ident", "nickname", "x"}}), std::nullopt);
  EXPECT_EQ(TMF_Set_Description_Attributes(Game_Xml, {{"medals", "gold", "1"}}), std::nullopt);
  // "identity" starts with "ident", so the whole element name has to be compared.
  EXPECT_EQ(TMF_Set_Description_Attributes("<header><identity name=\"a\"/></header>", {{"ident", "name", "x"}}),
            std::nullopt);
  EXPECT_EQ(TMF_Set_Description_Attributes("<header><ident name=\"a\"", {{"ident", "name", "x"}}), std::nullopt);
  EXPECT_EQ(TMF_Set_Description_Attributes("<header><ident name=\"a/></header>", {{"ident", "name", "x"}}),
            std::nullopt);
  // Only the first element of the name is looked in, as a reader takes the first.
  EXPECT_EQ(TMF_Set_Description_Attributes("<header><ident uid=\"u\"/><ident name=\"a\"/></header>",
                                           {{"ident", "name", "x"}}),
            std::nullopt);
}
}
