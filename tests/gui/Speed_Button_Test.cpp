/*
 * Checks a button that stays down when clicked and shows a different picture for each state. Both
 * tests take their cases from a table: one sets the button's state, clicks it and reads the state
 * back, the other paints it and samples the middle pixel. The pictures are solid colours, red for
 * up, green for down or pressed and blue for disabled, so a single pixel tells which one was
 * drawn.
 */
#include "gui/Speed_Button.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

class TSpeed_Button_Test : public QObject
{
  Q_OBJECT

private slots:
  void Click_data();
  void Click();
  void Pictures_Per_State_data();
  void Pictures_Per_State();
};

namespace
{

QIcon Solid_Picture(Qt::GlobalColor Colour)
{
  QPixmap Picture(16, 16);
  Picture.fill(Colour);
  return QIcon(Picture);
}

}

void TSpeed_Button_Test::Click_data()
{
  QTest::addColumn<bool>("Allow_All_Up");
  QTest::addColumn<bool>("Down_Before");
  QTest::addColumn<bool>("Down_After");

  QTest::newRow("up goes down") << false << false << true;
  QTest::newRow("down stays down without AllowAllUp") << false << true << true;
  QTest::newRow("up goes down with AllowAllUp") << true << false << true;
  QTest::newRow("down is released with AllowAllUp") << true << true << false;
}

void TSpeed_Button_Test::Click()
{
  QFETCH(bool, Allow_All_Up);
  QFETCH(bool, Down_Before);
  QFETCH(bool, Down_After);

  TSpeed_Button Button;
  Button.Set_Allow_All_Up(Allow_All_Up);
  Button.Set_Down(Down_Before);
  Button.Set_Tag(1);
  Button.show();
  QList<bool> Seen_By_Handler;
  // The state is recorded while clicked is being handled, so the button has to have changed before
  // its handlers run. The list also shows that one click sends the signal exactly once.
  connect(&Button, &QToolButton::clicked, this, [&] { Seen_By_Handler.append(Button.Down()); });

  QTest::mouseClick(&Button, Qt::LeftButton);
  QCOMPARE(Button.Down(), Down_After);
  QCOMPARE(Seen_By_Handler, QList<bool>{Down_After});
  QCOMPARE(Button.Tag(), 1);
}

void TSpeed_Button_Test::Pictures_Per_State_data()
{
  QTest::addColumn<bool>("Enabled");
  QTest::addColumn<bool>("Down");
  QTest::addColumn<bool>("Pressed");
  QTest::addColumn<QColor>("Shown");

  QTest::newRow("up") << true << false << false << QColor(Qt::red);
  QTest::newRow("down") << true << true << false << QColor(Qt::green);
  QTest::newRow("pressed while up") << true << false << true << QColor(Qt::green);
  // Being disabled outranks being down: both disabled rows expect the same blue.
  QTest::newRow("disabled up") << false << false << false << QColor(Qt::blue);
  QTest::newRow("disabled down") << false << true << false << QColor(Qt::blue);
}

void TSpeed_Button_Test::Pictures_Per_State()
{
  QFETCH(bool, Enabled);
  QFETCH(bool, Down);
  QFETCH(bool, Pressed);
  QFETCH(QColor, Shown);

  TSpeed_Button Button;
  Button.Set_Pictures(Solid_Picture(Qt::red), Solid_Picture(Qt::green), Solid_Picture(Qt::blue));
  // The 16 pixel picture sits in a 21 pixel button, so the middle pixel falls on the picture and
  // not on the frame.
  Button.setIconSize(QSize(16, 16));
  Button.setFixedSize(21, 21);
  Button.Set_Down(Down);
  Button.setEnabled(Enabled);
  Button.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Button));
  if (Pressed)
    QTest::mousePress(&Button, Qt::LeftButton);

  // The picture is drawn as given, in the middle of the button, whatever the style adds around it.
  const QImage Drawn = Button.grab().toImage();
  QCOMPARE(Drawn.pixelColor(Drawn.width() / 2, Drawn.height() / 2), Shown);
  if (Enabled && !Pressed)
  {
    // Under the pointer the flat button shows the same picture as it does at rest.
    const QImage Hovered = Button.icon().pixmap(QSize(16, 16), QIcon::Active, Down ? QIcon::On : QIcon::Off).toImage();
    QCOMPARE(Hovered.pixelColor(8, 8), Shown);
  }
  if (Pressed)
  {
    // Finishes the click begun above: the button was up, so it has to end down.
    QTest::mouseRelease(&Button, Qt::LeftButton);
    QVERIFY(Button.Down());
  }
}

QTEST_MAIN(TSpeed_Button_Test)
#include "Speed_Button_Test.moc"
