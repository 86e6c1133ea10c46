/*
 * Checks a Qt summary page against headers parsed from map files. Plain file bytes, read from a
 * real map or built by a fixture, are scrambled with one key, parsed back into a header and handed
 * to Show_Challenge. The tests then find the page's labels by object name and compare their text,
 * visibility, accessible name, geometry or pixels. The object names are thus a contract with the
 * page: asking for a value label that does not exist ends the whole run. Tests that show a page
 * build their own, so no state passes from one to the next, and those that need real maps skip
 * when there are none.
 */
#include "Byte_Literals.h"
#include "Header_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Formatted_Text.h"
#include "gui/Summary_Page.h"
#include "qt_shared/Map_Thumbnail.h"

#include <QAccessible>
#include <QBuffer>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Storing and reading must use the same key, since the reader undoes with it what Stored_Image did
// to the plain bytes.
constexpr std::uint8_t Xor_Key = 0x2F;

// Every value label of the page, in the order it shows them.
const char* const Value_Names[] = {
  "Summary_Name_Label",   "Summary_Author_Label", "Summary_Environment_Label", "Summary_Mood_Label",
  "Summary_Type_Label",   "Summary_Laps_Label",   "Summary_Price_Label",       "Summary_Author_Time_Label",
  "Summary_Gold_Label",   "Summary_Silver_Label", "Summary_Bronze_Label",      "Summary_Author_Score_Label",
  "Summary_Comments_Label", "Summary_Blocks_Label", "Summary_Body_Label",      "Summary_Uid_Label",
  "Summary_Notes_Label"};

// Takes the plain bytes of a file, not scrambled ones: they are scrambled here, so that real maps
// and fixture files reach the parser the same way.
TTMF_Challenge_Header Header_Of_File(const std::vector<std::uint8_t>& Plain_File)
{
  return TMF_Read_Challenge_Header(Stored_Image(Plain_File, Xor_Key), Xor_Key);
}

// Needs the real maps on disk, so a test calls this only after QSKIP_WITHOUT_REAL_MAPS.
TTMF_Challenge_Header Real_Map_Header(const char* Name_Part)
{
  return Header_Of_File(Read_File_Bytes(Real_Map_Path(Name_Part)));
}

// A JPEG of Size whose top half is red and bottom half blue, stored upside down as the game does.
std::vector<std::uint8_t> Stored_Jpeg(QSize Size)
{
  QImage Upright(Size, QImage::Format_RGB32);
  // The whole picture is blue first and the upper Height / 2 rows are then painted red, so at an
  // odd height the middle row stays blue.
  Upright.fill(Qt::blue);
  for (int Y = 0; Y < Size.height() / 2; ++Y)
    for (int X = 0; X < Size.width(); ++X)
      Upright.setPixelColor(X, Y, Qt::red);
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  // Flips top to bottom only, not left to right. JPEG is lossy, so even at quality 95 the colours
  // come back slightly off; the tests therefore compare them with thresholds, not exact values.
  Upright.mirrored(false, true).save(&Buffer, "JPG", 95);
  return std::vector<std::uint8_t>(Bytes.begin(), Bytes.end());
}

// Summary_Gold_Label's caption is Summary_Gold_Caption_Label.
QString Caption_Name(const char* Value_Name)
{
  // Every "_Label" in the name is replaced, which is right only because a value name has it just
  // once, at its end.
  return QString::fromLatin1(Value_Name).replace(QStringLiteral("_Label"), QStringLiteral("_Caption_Label"));
}

// A widget without an accessible interface gives an empty name, so a comparison with the expected
// text fails instead of crashing.
QString Accessible_Name(QWidget* Widget)
{
  QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Widget);
  return Interface ? Interface->text(QAccessible::Name) : QString();
}

// The text of the labels that label Widget for assistive technology.
QStringList Accessible_Labels(QWidget* Widget)
{
  // A caption that has Widget as its buddy is reported by Qt as a Label relation, so this shows
  // whether the caption reaches a screen reader and not just the eye.
  QStringList Labels;
  QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Widget);
  for (const auto& [Other, Relation] : Interface->relations(QAccessible::Label))
    Labels << Other->text(QAccessible::Name);
  return Labels;
}

// Owns a page that is really shown. That matters because isVisible is true for a child only while
// its ancestors are shown too; on a page never shown, every row would count as hidden.
class TShown_Page
{
public:
  TSummary_Page Page;

  explicit TShown_Page(QSize Size = QSize(345, 600))
  {
    // The size is set before showing, so the first layout already happens at the width the test
    // asks for.
    Page.resize(Size);
    Page.show();
  }

  // Never returns null: qFatal ends the program when the name is unknown, so callers use the
  // result without a check.
  [[nodiscard]] QLabel* Label(const char* Name) const
  {
    auto* Found = Page.findChild<QLabel*>(QString::fromLatin1(Name));
    if (Found == nullptr)
      qFatal("the page has no label %s", Name);
    return Found;
  }
  // The value's text when its row is shown, else an empty text.
  [[nodiscard]] QString Shown(const char* Name) const
  {
    // A hidden row and a shown row with blank text both give an empty text. A test that must tell
    // them apart asks the label's isVisible itself.
    QLabel* Value = Label(Name);
    if (!Value->isVisible())
      return QString();
    // The text of a rich text label is its markup, so the accessible name is taken instead, which
    // holds the words without tags.
    return Value->textFormat() == Qt::RichText ? Accessible_Name(Value) : Value->text();
  }
  // Names of the rows that show some text, in the order of Value_Names, so a result can be
  // compared with a list written in that order.
  [[nodiscard]] QStringList Shown_Values() const
  {
    QStringList Values;
    for (const char* Name : Value_Names)
      if (!Shown(Name).isEmpty())
        Values << QString::fromLatin1(Name);
    return Values;
  }
  void Settle() const
  {
    // Handling a resize or a layout request can post further events; the second round delivers
    // those the first leaves behind, so geometry is final when the test reads it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
};
}

// Qt Test runs the private slots one by one. A slot ending in _data fills the table for the slot
// of the same name, which then runs once for each row and reads it with QFETCH.
class TSummary_Page_Test : public QObject
{
  Q_OBJECT

private slots:
  void Shows_A_Map_Then_Another_Then_Nothing();
  void Every_Real_Map_Shows_Its_Name_Times_And_Thumbnail_data();
  void Every_Real_Map_Shows_Its_Name_Times_And_Thumbnail();
  void Thumbnail_Is_Shown_Upright_At_Most_Twice_Its_Size_Centred();
  void Rows_Show_Only_What_The_Header_Says_data();
  void Rows_Show_Only_What_The_Header_Says();
  void Name_Keeps_The_Games_Colours_And_Styles();
  void Name_Colours_Stay_Readable_On_The_Strip_data();
  void Name_Colours_Stay_Readable_On_The_Strip();
  void What_The_Header_Cannot_Tell_Shows_As_Notes();
  void Block_Count_Follows_Edits();
  void Values_Are_Read_With_Their_Captions();
  void Smallest_Size_Scrolls_And_Cuts_Nothing_Off();
  void A_Long_Name_Never_Scrolls_The_Page_Sideways();
};

// One page goes from empty to a map with medal times, to a map without them, and back to empty.
// Reusing the page is the point: a row left over from the previous map would show up in the next
// step.
void TSummary_Page_Test::Shows_A_Map_Then_Another_Then_Nothing()
{
  QSKIP_WITHOUT_REAL_MAPS();
  TShown_Page Shown;
  QVERIFY(Shown.Label("Summary_Empty_Label")->isVisible());
  QVERIFY(Shown.Shown_Values().isEmpty());

  Shown.Page.Show_Challenge(Real_Map_Header("A01-Race"), 1234, TSummary_Body_Form::Expanded_From_Compressed);
  QVERIFY(!Shown.Label("Summary_Empty_Label")->isVisible());
  QCOMPARE(Shown.Shown("Summary_Name_Label"), QStringLiteral("A01-Race"));
  QCOMPARE(Shown.Shown("Summary_Author_Label"), QStringLiteral("Nadeo"));
  QCOMPARE(Shown.Shown("Summary_Environment_Label"), QStringLiteral("Stadium"));
  QCOMPARE(Shown.Shown("Summary_Mood_Label"), QStringLiteral("Sunset"));
  QCOMPARE(Shown.Shown("Summary_Type_Label"), QStringLiteral("Race"));
  QCOMPARE(Shown.Shown("Summary_Laps_Label"), QString());
  QCOMPARE(Shown.Shown("Summary_Price_Label"), QStringLiteral("1662"));
  QCOMPARE(Shown.Shown("Summary_Author_Time_Label"), QStringLiteral("0:24.54"));
  QCOMPARE(Shown.Shown("Summary_Gold_Label"), QStringLiteral("0:25.87"));
  QCOMPARE(Shown.Shown("Summary_Silver_Label"), QStringLiteral("0:29.19"));
  QCOMPARE(Shown.Shown("Summary_Bronze_Label"), QStringLiteral("0:38.03"));
  QCOMPARE(Shown.Shown("Summary_Author_Score_Label"), QString());
  QCOMPARE(Shown.Shown("Summary_Comments_Label"), QString());
  QCOMPARE(Shown.Shown("Summary_Blocks_Label"), QStringLiteral("1234"));
  QCOMPARE(Shown.Shown("Summary_Body_Label"), QStringLiteral("Compressed by the game, opened expanded"));
  QCOMPARE(Shown.Shown("Summary_Uid_Label"), QStringLiteral("BeySZdnfuSh4nHY5xztiXLmlrXe"));
  QCOMPARE(Shown.Shown("Summary_Notes_Label"), QString());
  QVERIFY(Shown.Label("Summary_Thumbnail_Label")->isVisible());
  QCOMPARE(Accessible_Name(Shown.Label("Summary_Thumbnail_Label")), QStringLiteral("Thumbnail of A01-Race"));

  // A map of the player's own, not yet driven by its author: it has no medal times at all.
  Shown.Page.Show_Challenge(Real_Map_Header("password"), 77, TSummary_Body_Form::Literal_Runs);
  QCOMPARE(Shown.Shown("Summary_Name_Label"), QStringLiteral("password"));
  QCOMPARE(Shown.Shown("Summary_Author_Label"), QStringLiteral("iuadrien"));
  QCOMPARE(Shown.Shown("Summary_Mood_Label"), QStringLiteral("Day"));
  QCOMPARE(Shown.Shown("Summary_Price_Label"), QStringLiteral("316"));
  // These rows, apart from the score, were visible for the map before, so they have to be hidden
  // again, and each caption has to go with its value.
  for (const char* Medal : {"Summary_Author_Time_Label", "Summary_Gold_Label", "Summary_Silver_Label",
                            "Summary_Bronze_Label", "Summary_Author_Score_Label"})
  {
    QCOMPARE(Shown.Shown(Medal), QString());
    QVERIFY(!Shown.Page.findChild<QLabel*>(Caption_Name(Medal))->isVisible());
  }
  QCOMPARE(Shown.Shown("Summary_Blocks_Label"), QStringLiteral("77"));
  QCOMPARE(Shown.Shown("Summary_Body_Label"), QStringLiteral("Literal runs, as the editor saves it"));
  QCOMPARE(Shown.Shown("Summary_Uid_Label"), QStringLiteral("Z7X3SrZ3zufwvT9j8_fQuDdxyq0"));
  QCOMPARE(Accessible_Name(Shown.Label("Summary_Thumbnail_Label")), QStringLiteral("Thumbnail of password"));
  // A header can hold -1 for a value it does not have. The labels' own text is searched here,
  // hidden ones included, so the -1 must not be written into a label even when its row is not
  // shown.
  for (QLabel* Label : Shown.Page.findChildren<QLabel*>())
    QVERIFY2(!Label->text().contains(QStringLiteral("-1")), qPrintable(Label->objectName()));

  // Clearing has to empty the labels and drop the picture, not just hide them, so text() and
  // pixmap() are read below without regard to visibility.
  Shown.Page.Clear();
  QVERIFY(Shown.Label("Summary_Empty_Label")->isVisible());
  QVERIFY(!Shown.Label("Summary_Thumbnail_Label")->isVisible());
  QVERIFY(Shown.Label("Summary_Thumbnail_Label")->pixmap().isNull());
  QCOMPARE(Shown.Shown_Values(), QStringList());
  for (const char* Name : Value_Names)
    QCOMPARE(Shown.Label(Name)->text(), QString());
}

// Makes one row for each map file, named after the part of the path behind the last slash. Without
// a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes the name.
void TSummary_Page_Test::Every_Real_Map_Shows_Its_Name_Times_And_Thumbnail_data()
{
  // A skip in the data slot skips the test slot as well, which is why that one has no check of its
  // own.
  QSKIP_WITHOUT_REAL_MAPS();
  QTest::addColumn<QString>("Path");
  for (const std::string& Path : Real_Map_Paths())
    QTest::newRow(Path.substr(Path.find_last_of('/') + 1).c_str()) << QString::fromStdString(Path);
}

void TSummary_Page_Test::Every_Real_Map_Shows_Its_Name_Times_And_Thumbnail()
{
  QFETCH(QString, Path);
  const TTMF_Challenge_Header Header = Header_Of_File(Read_File_Bytes(Path.toStdString()));
  const QImage Thumbnail = TMF_Upright_Thumbnail(Header.Thumbnail_Jpeg);
  QCOMPARE(Thumbnail.size(), QSize(256, 256));

  TShown_Page Shown;
  Shown.Page.Show_Challenge(Header, 10, TSummary_Body_Form::Expanded_From_Compressed);
  // The name without its formatting codes. The name row must show it with any outer spaces kept,
  // while the thumbnail's accessible name uses it trimmed.
  const QString Plain_Name = QString::fromStdString(TMF_Plain_Text(Header.Name));
  QVERIFY(!Plain_Name.trimmed().isEmpty());
  QCOMPARE(Shown.Shown("Summary_Name_Label"), Plain_Name);
  QCOMPARE(Shown.Shown("Summary_Author_Label"), QString::fromStdString(Header.Author));
  QVERIFY(!Shown.Shown("Summary_Author_Label").isEmpty());
  QCOMPARE(Shown.Label("Summary_Thumbnail_Label")->pixmap().size(), QSize(256, 256));
  QCOMPARE(Accessible_Name(Shown.Label("Summary_Thumbnail_Label")),
           QStringLiteral("Thumbnail of ") + Plain_Name.trimmed());

  // Minutes, two digits of seconds and two of hundredths, as in 0:25.87. There is no place for
  // hours, so a real map with a medal time of an hour or more, shown like 1:02:03.45, would fail
  // here.
  static const QRegularExpression Time(QStringLiteral("^\\d+:\\d\\d\\.\\d\\d$"));
  for (const char* Medal :
       {"Summary_Author_Time_Label", "Summary_Gold_Label", "Summary_Silver_Label", "Summary_Bronze_Label"})
  {
    const QString Text = Shown.Shown(Medal);
    QVERIFY2(Text.isEmpty() || Time.match(Text).hasMatch(), qPrintable(Text));
    // The author time stands for all four: a map shows either every one of these times or none of
    // them.
    QCOMPARE(Text.isEmpty(), !Header.Author_Time.has_value());
  }
  // No code and no "none" leaks into what the page shows.
  for (const char* Name : Value_Names)
  {
    const QString Text = Shown.Shown(Name);
    QVERIFY2(Text != QStringLiteral("-1") && !Text.contains(QLatin1Char('$')), Name);
  }
}

void TSummary_Page_Test::Thumbnail_Is_Shown_Upright_At_Most_Twice_Its_Size_Centred()
{
  const std::vector<std::uint8_t> Jpeg = Stored_Jpeg(QSize(64, 32));
  // The helper stores the picture upside down, so red at the top below proves that
  // TMF_Upright_Thumbnail turned it back.
  const QImage Upright = TMF_Upright_Thumbnail(Jpeg);
  QCOMPARE(Upright.size(), QSize(64, 32));
  // Rows 0 to 15 are red and 16 to 31 blue. Rows 2 and 29 lie far from the seam, where compression
  // mixes the two colours.
  QVERIFY(qRed(Upright.pixel(32, 2)) > 200 && qBlue(Upright.pixel(32, 2)) < 60);
  QVERIFY(qBlue(Upright.pixel(32, 29)) > 200 && qRed(Upright.pixel(32, 29)) < 60);
  // Three bytes that only begin like a JPEG, and no bytes at all, must both give a null image.
  QVERIFY(TMF_Upright_Thumbnail({0xFF, 0xD8, 0x00}).isNull());
  QVERIFY(TMF_Upright_Thumbnail({}).isNull());

  // On a wide page the picture is shown at twice its size at most, centred; on a narrower one it
  // shrinks to the page's width. Either way half as tall as wide, as the picture is.
  struct TCase
  {
    int Picture_Width;
    int Page_Width;
  };
  // A picture 64 wide should be drawn 128 wide on both pages and one 256 wide should reach 512 on
  // the wide page. On the page of 345 it cannot, so there the label's own width is the limit.
  for (const TCase Case : {TCase{64, 345}, TCase{64, 1900}, TCase{256, 1900}, TCase{256, 345}})
  {
    const QString Trace = QStringLiteral("picture %1 wide on a page of %2").arg(Case.Picture_Width).arg(Case.Page_Width);
    TShown_Page Shown(QSize(Case.Page_Width, 700));
    Shown.Page.Show_Challenge(
      Header_Of_File(THeader_Fixture::Game_Like({}, Stored_Jpeg(QSize(Case.Picture_Width, Case.Picture_Width / 2)))
                       .Plain_File()),
      1, TSummary_Body_Form::Literal_Runs);
    // The label gets its size from the layout, so grabbing it before the events are handled could
    // catch an old size.
    Shown.Settle();
    QLabel* Thumbnail = Shown.Label("Summary_Thumbnail_Label");
    // Only the label is drawn, so the pixel positions below count from its own left and top edge.
    const QImage Drawn = Thumbnail->grab().toImage();
    int First = -1;
    int Last = -1;
    // Scans one row near the top, in the red half, for the first and last red column, which are
    // the picture's left and right edges.
    for (int X = 0; X < Drawn.width(); ++X)
      if (qRed(Drawn.pixel(X, 3)) > 200 && qBlue(Drawn.pixel(X, 3)) < 60)
      {
        First = First < 0 ? X : First;
        Last = X;
      }
    // When no red is found this is -1 - -1 + 1 = 1, which looks like a width. The check below
    // therefore also asks that First is not negative.
    const int Drawn_Width = Last - First + 1;
    const int Expected = std::min(2 * Case.Picture_Width, Thumbnail->width());
    QVERIFY2(First >= 0 && std::abs(Drawn_Width - Expected) <= 2,
             qPrintable(Trace + QStringLiteral(": %1 drawn, %2 expected").arg(Drawn_Width).arg(Expected)));
    // Compares the middle of the picture with the middle of the label. In a label 345 wide, a
    // picture of 128 would run from 108 to 235, giving 171 against 172; the tolerance takes up
    // such rounding.
    QVERIFY2(std::abs((First + Last) / 2 - Thumbnail->width() / 2) <= 2, qPrintable(Trace));
    // The label must be as tall as the drawn picture, which is half its width, so no empty band is
    // left above or below.
    QVERIFY2(std::abs(Thumbnail->height() - Expected / 2) <= 1, qPrintable(Trace));
    // Blue close to the bottom edge shows that the picture is upright on the page and that its
    // lower half is not cut off.
    QVERIFY2(qBlue(Drawn.pixel(Drawn.width() / 2, Drawn.height() - 4)) > 200, qPrintable(Trace));
  }
}

// The first four columns are texts put into the map's description, and the last three are what the
// page must show for them, where an empty text means no row.
void TSummary_Page_Test::Rows_Show_Only_What_The_Header_Says_data()
{
  QTest::addColumn<QString>("Type");
  QTest::addColumn<QString>("Laps");
  QTest::addColumn<QString>("Author_Score");
  QTest::addColumn<QString>("Gold");
  QTest::addColumn<QString>("Shown_Laps");
  QTest::addColumn<QString>("Shown_Score");
  QTest::addColumn<QString>("Shown_Gold");

  // The time is in milliseconds: 25870 is 25 seconds and 870 thousandths, shown as 0:25.87. The
  // laps of 0 and the score of 32 give no row, as this is a race and a score is shown for stunts
  // only.
  QTest::newRow("race") << "Race" << "0" << "32" << "25870" << "" << "" << "0:25.87";
  QTest::newRow("race in laps") << "Race" << "3" << "32" << "25870" << "3" << "" << "0:25.87";
  QTest::newRow("stunts") << "Stunts" << "0" << "420" << "25870" << "" << "420 points" << "0:25.87";
  QTest::newRow("stunts without score") << "Stunts" << "0" << "-1" << "25870" << "" << "" << "0:25.87";
  // 3723450 is 3600000 + 120000 + 3450, so one hour, two minutes and 3.45 seconds. Once there are
  // hours, the minutes are padded to two digits.
  QTest::newRow("an hour's gold") << "Race" << "" << "" << "3723450" << "" << "" << "1:02:03.45";
  // A time of -1 means there is none, and a text that is not a number must be treated the same
  // way: the row goes away instead of showing a wrong time.
  QTest::newRow("gold of none") << "Race" << "0" << "-1" << "-1" << "" << "" << "";
  QTest::newRow("gold not a number") << "Race" << "0" << "0" << "quick" << "" << "" << "";
}

void TSummary_Page_Test::Rows_Show_Only_What_The_Header_Says()
{
  QFETCH(QString, Type);
  QFETCH(QString, Laps);
  QFETCH(QString, Author_Score);
  QFETCH(QString, Gold);
  QFETCH(QString, Shown_Laps);
  QFETCH(QString, Shown_Score);
  QFETCH(QString, Shown_Gold);

  // Fields that are not set below keep the fixture's own values, such as the silver time checked
  // further down.
  THeader_Fixture_Xml Xml;
  Xml.Type = Type.toStdString();
  Xml.Laps = Laps.toStdString();
  Xml.Author_Score = Author_Score.toStdString();
  Xml.Gold = Gold.toStdString();
  TShown_Page Shown;
  Shown.Page.Show_Challenge(Header_Of_File(THeader_Fixture::Game_Like(Xml, Stored_Jpeg(QSize(8, 8))).Plain_File()), 5,
                            TSummary_Body_Form::Literal_Runs);
  QCOMPARE(Shown.Shown("Summary_Type_Label"), Type);
  QCOMPARE(Shown.Shown("Summary_Laps_Label"), Shown_Laps);
  QCOMPARE(Shown.Shown("Summary_Author_Score_Label"), Shown_Score);
  QCOMPARE(Shown.Shown("Summary_Gold_Label"), Shown_Gold);
  // The silver time is the same in every row of the table, so a missing or unreadable gold time
  // must not take the other medals with it.
  QCOMPARE(Shown.Shown("Summary_Silver_Label"), QStringLiteral("0:29.19"));
  // A caption without its value would be read as an empty row, so both are hidden together.
  QCOMPARE(Shown.Label("Summary_Author_Score_Caption_Label")->isVisible(), !Shown_Score.isEmpty());
}

// Looks at the label's markup, since colours and styles are lost in the plain name. Each expected
// piece ends with the start of a run's text, which ties the style to that run and not to another.
void TSummary_Page_Test::Name_Keeps_The_Games_Colours_And_Styles()
{
  QSKIP_WITHOUT_REAL_MAPS();
  TShown_Page Shown;
  Shown.Page.Show_Challenge(Real_Map_Header("Akantor"), 1, TSummary_Body_Form::Expanded_From_Compressed);
  QLabel* Name = Shown.Label("Summary_Name_Label");
  QCOMPARE(Accessible_Name(Name), QStringLiteral("EHEMC - Akantor's Map"));
  QCOMPARE(Name->textFormat(), Qt::RichText);
  const QString Html = Name->text();
  QVERIFY(Html.contains(QStringLiteral("color:#ff0000;font-weight:bold;\">Akantor's ")));
  QVERIFY(Html.contains(QStringLiteral("color:#ffffff;font-weight:bold;\">Map")));
  // $000 would vanish on the dark strip: it is drawn as the nearest readable grey.
  QVERIFY(!Html.contains(QStringLiteral("#000000")));

  // The italic of $i lasts through the next code, while $n replaces the wide spacing of $w, so 3px
  // becomes -1px. After $z the run is plain white again. The angle brackets must come out escaped,
  // or a map's name could put tags of its own into the label.
  const QString Styled = Summary_Name_Html(TMF_Formatted_Runs("$i$wWide$nNarrow$z<b>"));
  QVERIFY(Styled.contains(QStringLiteral("font-style:italic;letter-spacing:3px;\">Wide")));
  QVERIFY(Styled.contains(QStringLiteral("font-style:italic;letter-spacing:-1px;\">Narrow")));
  QVERIFY(Styled.contains(QStringLiteral("color:#ffffff;\">&lt;b&gt;")));
}

// Kept says whether a colour is readable on the strip as it is and must come back unchanged; the
// others have to be altered.
void TSummary_Page_Test::Name_Colours_Stay_Readable_On_The_Strip_data()
{
  QTest::addColumn<QColor>("Colour");
  QTest::addColumn<bool>("Kept");
  QTest::newRow("white") << QColor(0xFF, 0xFF, 0xFF) << true;
  QTest::newRow("yellow") << QColor(0xFF, 0xFF, 0x00) << true;
  QTest::newRow("red") << QColor(0xFF, 0x00, 0x00) << true;
  QTest::newRow("green") << QColor(0x00, 0xFF, 0x00) << true;
  QTest::newRow("black") << QColor(0x00, 0x00, 0x00) << false;
  QTest::newRow("dark grey") << QColor(0x33, 0x33, 0x33) << false;
  // Pure blue has a luminance of 0.0722. Even on black that gives a contrast of only (0.0722 +
  // 0.05) / 0.05 = 2.44, so it cannot be kept.
  QTest::newRow("blue") << QColor(0x00, 0x00, 0xFF) << false;
  QTest::newRow("dark green") << QColor(0x00, 0x66, 0x00) << false;
}

void TSummary_Page_Test::Name_Colours_Stay_Readable_On_The_Strip()
{
  QFETCH(QColor, Colour);
  QFETCH(bool, Kept);
  // The relative luminance as WCAG defines it, computed here independently of the page's code, so
  // an error there cannot hide itself.
  const auto Luminance = [](const QColor& C) {
    const auto Channel = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
    return 0.2126 * Channel(C.redF()) + 0.7152 * Channel(C.greenF()) + 0.0722 * Channel(C.blueF());
  };
  const QColor Shown = Summary_Readable_Colour(Colour, Summary_Name_Background);
  // The shown colour is on top of the fraction because the strip is dark and the name must be
  // lighter. A colour darker than the strip would give less than 1 and fail.
  const double Ratio = (Luminance(Shown) + 0.05) / (Luminance(Summary_Name_Background) + 0.05);
  QVERIFY2(Ratio >= 4.5, qPrintable(Shown.name()));
  QCOMPARE(Shown == Colour, Kept);
  // Greys have no hue to compare. For the others the hue may move by 2 degrees, which allows for
  // rounding to 8 bits a channel, so a dark green has to stay green.
  if (Colour.hslSaturation() > 0)
    QVERIFY(std::abs(Shown.hslHue() - Colour.hslHue()) <= 2);
  // On a light background a light colour is darkened instead.
  const QColor On_Light = Summary_Readable_Colour(QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xFF));
  QVERIFY(On_Light.lightness() < 200 && On_Light.hslHue() == 60);
}

void TSummary_Page_Test::What_The_Header_Cannot_Tell_Shows_As_Notes()
{
  TShown_Page Shown;
  // The description becomes an element that is never closed, and the thumbnail's chunk is left
  // out, so the header lacks both its texts and its picture.
  const TTMF_Challenge_Header Header = Header_Of_File(THeader_Fixture::Game_Like()
                                                        .Replace(0x03043005, Description_Chunk_Data("<header>"))
                                                        .Without(0x03043007)
                                                        .Plain_File());
  Shown.Page.Show_Challenge(Header, 3, TSummary_Body_Form::Literal_Runs);
  // The block count and the body form are passed in by the caller and do not come from the header,
  // so they still show when the description cannot be read.
  QCOMPARE(Shown.Shown_Values(), (QStringList{QStringLiteral("Summary_Blocks_Label"),
                                              QStringLiteral("Summary_Body_Label"),
                                              QStringLiteral("Summary_Notes_Label")}));
  // There is one note to a line, the description's first. Only the beginning of that one is
  // compared, as what follows describes the particular XML error.
  const QStringList Notes = Shown.Shown("Summary_Notes_Label").split(QLatin1Char('\n'));
  QCOMPARE(Notes.size(), 2);
  QVERIFY(Notes[0].startsWith(QStringLiteral("The description is not well-formed XML: ")));
  QCOMPARE(Notes[1], QStringLiteral("No thumbnail chunk 0x03043007."));
  QVERIFY(!Shown.Label("Summary_Thumbnail_Label")->isVisible());

  // A picture that does not decode says so, and the rest still shows.
  Shown.Page.Show_Challenge(Header_Of_File(THeader_Fixture::Game_Like().Plain_File()), 3,
                            TSummary_Body_Form::Literal_Runs);
  QCOMPARE(Shown.Shown("Summary_Notes_Label"), QStringLiteral("The thumbnail does not decode as a JPEG picture."));
  QCOMPARE(Shown.Shown("Summary_Name_Label"), QStringLiteral("Fixture Map"));
  QCOMPARE(Shown.Shown("Summary_Comments_Label"), QStringLiteral("Fixture comments"));
  QVERIFY(!Shown.Label("Summary_Thumbnail_Label")->isVisible());
}

void TSummary_Page_Test::Block_Count_Follows_Edits()
{
  TShown_Page Shown;
  // While no map is shown a count must be ignored, or the empty page would get a lone row of
  // blocks. The same holds after Clear, as checked at the end.
  Shown.Page.Set_Block_Count(9);
  QCOMPARE(Shown.Shown("Summary_Blocks_Label"), QString());
  Shown.Page.Show_Challenge(Header_Of_File(THeader_Fixture::Game_Like().Plain_File()), 1234,
                            TSummary_Body_Form::Literal_Runs);
  Shown.Page.Set_Block_Count(1233);
  QCOMPARE(Shown.Shown("Summary_Blocks_Label"), QStringLiteral("1233"));
  // Zero is a real count and keeps its row; only nullopt, for blocks that were not read, hides it.
  Shown.Page.Set_Block_Count(0);
  QCOMPARE(Shown.Shown("Summary_Blocks_Label"), QStringLiteral("0"));
  // Opened without reading its blocks: no count to show.
  Shown.Page.Set_Block_Count(std::nullopt);
  QCOMPARE(Shown.Shown("Summary_Blocks_Label"), QString());
  QCOMPARE(Shown.Shown("Summary_Name_Label"), QStringLiteral("Fixture Map"));
  Shown.Page.Clear();
  Shown.Page.Set_Block_Count(5);
  QCOMPARE(Shown.Shown("Summary_Blocks_Label"), QString());
}

void TSummary_Page_Test::Values_Are_Read_With_Their_Captions()
{
  TShown_Page Shown;
  // Stunts bring in the score row and 2 laps the laps row, so together with the fixture's other
  // values one page covers 16 of the 17 rows.
  THeader_Fixture_Xml Xml;
  Xml.Type = "Stunts";
  Xml.Laps = "2";
  Shown.Page.Show_Challenge(Header_Of_File(THeader_Fixture::Game_Like(Xml, Stored_Jpeg(QSize(16, 16))).Plain_File()),
                            12, TSummary_Body_Form::Literal_Runs);
  QCOMPARE(Shown.Shown_Values().size(), 16);  // every row but the notes

  for (const char* Name : Value_Names)
  {
    QLabel* Value = Shown.Label(Name);
    if (!Value->isVisible())
      continue;
    auto* Caption = Shown.Page.findChild<QLabel*>(Caption_Name(Name));
    QVERIFY2(Caption != nullptr && Caption->isVisible(), Name);
    // The buddy link is what makes Qt report the caption as the value's label, so it is checked
    // first and its effect for assistive technology right after.
    QCOMPARE(Caption->buddy(), Value);
    QVERIFY(!Caption->text().isEmpty());
    QCOMPARE(Accessible_Labels(Value), QStringList{Caption->text()});
    // The value's accessible name is its own text, never a name that hides it.
    QCOMPARE(Accessible_Name(Value), Shown.Shown(Name));
    // A value that takes no focus could not be reached from the keyboard.
    QVERIFY(Value->focusPolicy() != Qt::NoFocus);
  }
  QCOMPARE(Accessible_Name(Shown.Label("Summary_Name_Label")), QStringLiteral("Fixture Map"));
  QCOMPARE(Accessible_Name(Shown.Label("Summary_Gold_Caption_Label")), QStringLiteral("Gold medal"));
  QCOMPARE(Accessible_Name(Shown.Label("Summary_Author_Score_Caption_Label")), QStringLiteral("Author score"));
  QCOMPARE(QAccessible::queryAccessibleInterface(Shown.Label("Summary_Thumbnail_Label"))->role(), QAccessible::Graphic);
  QCOMPARE(Accessible_Name(Shown.Label("Summary_Thumbnail_Label")), QStringLiteral("Thumbnail of Fixture Map"));
}

// The page inside the window's page control when the window is at its smallest.
void TSummary_Page_Test::Smallest_Size_Scrolls_And_Cuts_Nothing_Off()
{
  QSKIP_WITHOUT_REAL_MAPS();
  TShown_Page Shown(QSize(345, 230));
  Shown.Page.Show_Challenge(Real_Map_Header("Kappa"), 1234, TSummary_Body_Form::Expanded_From_Compressed);
  // The sizes below come from the layout, so it has to be finished first.
  Shown.Settle();
  auto* Scroll_Area = Shown.Page.findChild<QScrollArea*>(QStringLiteral("Summary_ScrollArea"));
  QVERIFY(Scroll_Area != nullptr);
  QWidget* Contents = Scroll_Area->widget();
  // Makes sure that the map needs scrolling at this size; otherwise the checks below would pass
  // without testing anything.
  QVERIFY(Contents->height() > Scroll_Area->viewport()->height());
  QVERIFY(Scroll_Area->verticalScrollBar()->maximum() > 0);
  QVERIFY(Contents->width() <= Scroll_Area->viewport()->width() || Scroll_Area->horizontalScrollBar()->maximum() > 0);

  for (QLabel* Label : Contents->findChildren<QLabel*>())
  {
    if (!Label->isVisible())
      continue;
    const QByteArray Name = Label->objectName().toLatin1();
    // A label's geometry is relative to its parent, so this comparison counts on the labels being
    // direct children of the contents widget.
    QVERIFY2(Contents->rect().contains(Label->geometry()), Name.constData());
    QVERIFY2(Label->width() >= Label->minimumSizeHint().width(), Name.constData());
    // A label that wraps needs more height the narrower it is, so its need is asked for at the
    // width it really got. Other labels have one preferred height.
    const int Needed = Label->hasHeightForWidth() ? Label->heightForWidth(Label->width()) : Label->sizeHint().height();
    QVERIFY2(Label->height() >= Needed, Name.constData());
  }
  // The last row can be scrolled to.
  QLabel* Last = Shown.Label("Summary_Uid_Label");
  // The Uid row is the last one here, as the notes that come after it are shown only when there is
  // something to report.
  Scroll_Area->ensureWidgetVisible(Last);
  Shown.Settle();
  // Moves the label's rectangle into the viewport's coordinates, where scrolling is taken into
  // account. All of it must be inside, not just a part.
  const QRect In_Viewport(Last->mapTo(Scroll_Area->viewport(), QPoint(0, 0)), Last->size());
  QVERIFY(Scroll_Area->viewport()->rect().contains(In_Viewport));
}

// A name of one word wider than the page wraps where it can and is cut at the page's edge, never
// scrolling the page sideways; a name with spaces wraps.
void TSummary_Page_Test::A_Long_Name_Never_Scrolls_The_Page_Sideways()
{
  // The first name has no place to break a line, the second has spaces and colour codes, so both
  // the cutting and the wrapping are exercised.
  for (const std::string& Name : {std::string(40, 'W'), std::string("$f00Long $0f0name of many words, each wrapping "
                                                                     "onto a line of its own when the page is narrow")})
  {
    THeader_Fixture_Xml Xml;
    Xml.Name = Name;
    TShown_Page Shown(QSize(345, 500));
    Shown.Page.Show_Challenge(Header_Of_File(THeader_Fixture::Game_Like(Xml, Stored_Jpeg(QSize(8, 8))).Plain_File()),
                              5, TSummary_Body_Form::Literal_Runs);
    Shown.Settle();
    auto* Scroll_Area = Shown.Page.findChild<QScrollArea*>(QStringLiteral("Summary_ScrollArea"));
    QVERIFY(Scroll_Area != nullptr);
    // With the bar always off, contents that are too wide would be out of reach without a sign of
    // it. That is why the width is compared as well.
    QCOMPARE(Scroll_Area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY2(Scroll_Area->widget()->width() <= Scroll_Area->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(Scroll_Area->widget()->width()).arg(Scroll_Area->viewport()->width())));
    QLabel* Value = Shown.Label("Summary_Name_Label");
    // QRect's right is left + width - 1, the last column inside, so less than the viewport's width
    // means that no column sticks out.
    QVERIFY(Value->geometry().right() < Scroll_Area->viewport()->width());
    // The label must have room for every line it wraps into at this width, or the lower lines
    // would be cut off.
    QVERIFY(Value->height() >= Value->heightForWidth(Value->width()));
  }
}

// Makes the main function with a QApplication, which widgets need. The moc file has to be included
// below, since the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TSummary_Page_Test)
#include "Summary_Page_Test.moc"
