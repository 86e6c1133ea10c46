/*
 * Checks the About box through its child widgets, found by object name, so renaming one of them
 * breaks these tests. Layout and label looks are read from a box that is never shown; clicks,
 * focus and closing need one on screen. Links are followed without a browser: for the length of
 * each test, https addresses go to a slot of the test object, which lists them for the test to
 * compare.
 */
#include "gui/About.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

class TAbout_Box_Test : public QObject
{
  Q_OBJECT

public slots:
  // Qt calls this by the name given as a string in init(), so it has to stay a slot taking one
  // QUrl; the compiler won't notice a renamed one.
  void Capture_Address(const QUrl& Address) { Opened.append(Address); }

private slots:
  void init();
  void cleanup();
  void Dialog_And_Panel();
  void Labels_data();
  void Labels();
  void Links_data();
  void Links();
  void Opens_Centred_With_OK_Focused_And_Enter_Closes();

private:
  QList<QUrl> Opened;
};

void TAbout_Box_Test::init()
{
  // Qt Test runs init() before every data row as well, so the counts in Links() start from zero
  // for each link.
  Opened.clear();
  QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Capture_Address");
}

void TAbout_Box_Test::cleanup()
{
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TAbout_Box_Test::Dialog_And_Panel()
{
  TAboutBox Box;
  QCOMPARE(Box.objectName(), QStringLiteral("AboutBox"));
  QCOMPARE(Box.windowTitle(), QStringLiteral("About"));
  // Equal minimum and maximum sizes are what keep the user from resizing the box.
  QCOMPARE(Box.minimumSize(), QSize(281, 183));
  QCOMPARE(Box.maximumSize(), QSize(281, 183));
  QVERIFY(!(Box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QVERIFY(!(Box.windowFlags() & Qt::WindowContextHelpButtonHint));

  auto* Panel = Box.findChild<QFrame*>(QStringLiteral("Panel1"));
  QVERIFY(Panel);
  QCOMPARE(Panel->geometry(), QRect(8, 8, 265, 135));
  QCOMPARE(Panel->frameShape(), QFrame::Panel);
  QCOMPARE(Panel->frameShadow(), QFrame::Sunken);

  auto* OK_Button = Box.findChild<QPushButton*>(QStringLiteral("OKButton"));
  QVERIFY(OK_Button);
  QCOMPARE(OK_Button->parentWidget(), &Box);
  // Centred across the box: (281 - 65) / 2 = 108. Downwards, 149 + 26 = 175 leaves 8 pixels below,
  // the same margin as around the panel.
  QCOMPARE(OK_Button->geometry(), QRect(108, 149, 65, 26));
  QCOMPARE(OK_Button->text(), QStringLiteral("OK"));
  QVERIFY(OK_Button->isDefault());

  // Searched for under the panel, not the box, so its position counts from the panel's corner.
  auto* Program_Icon = Panel->findChild<QLabel*>(QStringLiteral("ProgramIcon"));
  QVERIFY(Program_Icon);
  QCOMPARE(Program_Icon->geometry(), QRect(8, 8, 74, 74));
  QCOMPARE(Program_Icon->pixmap().size(), QSize(74, 74));
}

// An empty Address marks a plain label. Labels() derives the expected tooltip, underline and
// colour from it, so a new link needs only its address here, and a row in Links_data() to have its
// click tested.
void TAbout_Box_Test::Labels_data()
{
  QTest::addColumn<QString>("Name");
  QTest::addColumn<QString>("Text");
  QTest::addColumn<QPoint>("Place");
  QTest::addColumn<QString>("Address");

  QTest::newRow("product") << QStringLiteral("ProductName_Label") << QStringLiteral("Korvane Light") << QPoint(90, 10)
                           << QString();
  QTest::newRow("version") << QStringLiteral("Version_Label") << QStringLiteral("Version : 0.4d") << QPoint(90, 30)
                           << QString();
  QTest::newRow("author") << QStringLiteral("Author_Label") << QStringLiteral("Author : the Korvane Light authors")
                          << QPoint(90, 50) << QString();
  QTest::newRow("help") << QStringLiteral("Help_Label") << QStringLiteral("Help :") << QPoint(90, 70) << QString();
  QTest::newRow("download") << QStringLiteral("Download_Label") << QStringLiteral("Download latest version")
                            << QPoint(125, 70) << About_Download_Address;
  // The literal is split after \xA7 because a hex escape takes in as many hex digits as follow,
  // and the "a" of "ais" is one.
  QTest::newRow("french forum") << QStringLiteral("VA_Dazi_Label") << QString::fromUtf8("Fran\xC3\xA7" "ais : VA-Dazi forum")
                                << QPoint(125, 90) << About_French_Forum_Address;
  QTest::newRow("english forum") << QStringLiteral("DA_Zevazero_Label") << QStringLiteral("English : DA Zevazero forum")
                                 << QPoint(125, 110) << About_English_Forum_Address;
}

void TAbout_Box_Test::Labels()
{
  QFETCH(QString, Name);
  QFETCH(QString, Text);
  QFETCH(QPoint, Place);
  QFETCH(QString, Address);

  TAboutBox Box;
  auto* Panel = Box.findChild<QFrame*>(QStringLiteral("Panel1"));
  auto* Label = Panel->findChild<QLabel*>(Name);
  QVERIFY(Label);
  QCOMPARE(Label->text(), Text);
  QCOMPARE(Label->accessibleName(), Text);
  QCOMPARE(Label->pos(), Place);
  QCOMPARE(Label->toolTip(), Address);
  // Sized to its text, and the text ends inside the panel's bevel with a margin of a few pixels.
  QCOMPARE(Label->size(), Label->sizeHint());
  // Both sides are in the panel's coordinates. With a frame 1 pixel wide the limit is 265 - 1 - 3
  // = 261, so the label's last column may be 260 at most.
  QVERIFY2(Label->geometry().right() < Panel->width() - Panel->frameWidth() - 3,
           qPrintable(QStringLiteral("label ends at %1").arg(Label->geometry().right())));

  const bool Link = !Address.isEmpty();
  QCOMPARE(Label->font().underline(), Link);
  QCOMPARE(Label->cursor().shape(), Qt::ArrowCursor);
  // Judged on the text as drawn: links in blue, the others in black.
  const QImage Drawn = Label->grab().toImage();
  // One matching pixel is enough. The limits leave a gap between the two colours, so the paler
  // pixels at the edge of smoothed letters count as neither.
  bool Blue = false;
  bool Black = false;
  for (int Y = 0; Y < Drawn.height(); ++Y)
  {
    for (int X = 0; X < Drawn.width(); ++X)
    {
      const QColor Colour = Drawn.pixelColor(X, Y);
      Blue = Blue || (Colour.blue() > 200 && Colour.red() < 60 && Colour.green() < 60);
      Black = Black || (Colour.blue() < 60 && Colour.red() < 60 && Colour.green() < 60);
    }
  }
  // Tested both ways: a link must show some blue and no black, a plain label some black and no
  // blue.
  QCOMPARE(Blue, Link);
  QCOMPARE(Black, !Link);
}

void TAbout_Box_Test::Links_data()
{
  QTest::addColumn<QString>("Name");
  QTest::addColumn<QString>("Address");

  QTest::newRow("download") << QStringLiteral("Download_Label") << About_Download_Address;
  QTest::newRow("french forum") << QStringLiteral("VA_Dazi_Label") << About_French_Forum_Address;
  QTest::newRow("english forum") << QStringLiteral("DA_Zevazero_Label") << About_English_Forum_Address;
}

void TAbout_Box_Test::Links()
{
  QFETCH(QString, Name);
  QFETCH(QString, Address);

  TAboutBox Box;
  Box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Box));
  auto* Label = Box.findChild<QLabel*>(Name);
  // Checked before the first click, because only https is redirected; an address with another
  // scheme would go to the desktop.
  QVERIFY(Address.startsWith(QStringLiteral("https://example.org/")));

  QTest::mouseClick(Label, Qt::LeftButton);
  QCOMPARE(Opened, QList<QUrl>{QUrl(Address)});
  // Following a link leaves the box open, and the second click must open the address again.
  QVERIFY(Box.isVisible());
  QTest::mouseClick(Label, Qt::LeftButton);
  QCOMPARE(Opened.size(), 2);

  // A press on the link let go elsewhere is no click.
  QTest::mousePress(Label, Qt::LeftButton);
  QTest::mouseRelease(Label, Qt::LeftButton, {}, QPoint(Label->width() + 20, Label->height() + 20));
  QCOMPARE(Opened.size(), 2);
  QTest::mouseClick(Box.findChild<QLabel*>(QStringLiteral("Help_Label")), Qt::LeftButton);
  QCOMPARE(Opened.size(), 2);
}

// Shows one box twice over a parent placed off centre, to prove that it centres on the screen and
// can be reopened after closing.
void TAbout_Box_Test::Opens_Centred_With_OK_Focused_And_Enter_Closes()
{
  QWidget Main_Window;
  Main_Window.setGeometry(10, 10, 200, 150);
  Main_Window.show();
  TAboutBox Box(&Main_Window);
  for (int Time = 0; Time < 2; ++Time)
  {
    Box.show();
    // The focus widget belongs to the active window, so asking for it any earlier could give null.
    QVERIFY(QTest::qWaitForWindowActive(&Box));
    const QPoint Screen_Centre = Box.screen()->availableGeometry().center();
    // The horizontal and vertical offsets are added: 25 across and 15 down just pass, 30 and 15 do
    // not.
    QVERIFY2((Box.geometry().center() - Screen_Centre).manhattanLength() <= 40,
             qPrintable(QStringLiteral("centre %1,%2").arg(Box.geometry().center().x()).arg(Box.geometry().center().y())));
    QCOMPARE(QApplication::focusWidget(), Box.findChild<QPushButton*>(QStringLiteral("OKButton")));
    // Sent to the dialog, not the button, so closing with Accepted depends on how the dialog
    // itself handles Enter.
    QTest::keyClick(&Box, Qt::Key_Return);
    QVERIFY(!Box.isVisible());
    QCOMPARE(Box.result(), int(QDialog::Accepted));
    // The second round has the parent elsewhere, so a box that followed its parent would be
    // caught.
    Main_Window.move(300, 200);
  }
}

// Supplies a main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TAbout_Box_Test)
#include "About_Test.moc"
