/*
 * Checks a number field that takes any whole number while it is being typed and brings it into
 * range only later. Value() reads the text as it stands, so it may lie outside the range until the
 * focus leaves, an arrow key steps it, or Set_Value or Set_Range clamps it. The tests type real
 * key strokes and compare both the text and the value, because the text may keep a form, such as
 * "+12", that the number alone doesn't show.
 */
#include "gui/Spin_Edit.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class TSpin_Edit_Test : public QObject
{
  Q_OBJECT

private slots:
  void Typed_Text_Reads_And_Clamps_On_Focus_Loss_data();
  void Typed_Text_Reads_And_Clamps_On_Focus_Loss();
  void Letters_Cannot_Be_Typed();
  void Set_Value_And_Set_Range_Clamp();
  void Arrows_Stay_In_Range_data();
  void Arrows_Stay_In_Range();
};

// The edit beside a button in an active window, so that the focus really moves between them.
struct TFocus_Fixture
{
  // Declared first because the two children are created with it as their parent. It also deletes
  // them, so the plain pointers need no clean-up.
  QWidget Window;
  TSpin_Edit* Edit = new TSpin_Edit(&Window);
  QPushButton* Button = new QPushButton(QStringLiteral("Save"), &Window);

  TFocus_Fixture()
  {
    auto* Layout = new QVBoxLayout(&Window);
    Layout->addWidget(Edit);
    Layout->addWidget(Button);
    Window.show();
    Window.activateWindow();
  }
};

void TSpin_Edit_Test::Typed_Text_Reads_And_Clamps_On_Focus_Loss_data()
{
  QTest::addColumn<int>("Minimum");
  QTest::addColumn<int>("Maximum");
  QTest::addColumn<QString>("Typed");
  QTest::addColumn<int>("Value_Typed");
  QTest::addColumn<QString>("Text_After");
  QTest::addColumn<int>("Value_After");

  // Value_Typed is read while the field still has the focus, Text_After and Value_After once it
  // has lost it: 300 reads as 300 and then becomes 255.
  QTest::newRow("above the maximum") << 0 << 255 << QStringLiteral("300") << 300 << QStringLiteral("255") << 255;
  QTest::newRow("rotation above 3") << 0 << 3 << QStringLiteral("5") << 5 << QStringLiteral("3") << 3;
  QTest::newRow("below the minimum") << 0 << 255 << QStringLiteral("-7") << -7 << QStringLiteral("0") << 0;
  QTest::newRow("in range stays as typed") << 0 << 150 << QStringLiteral("+12") << 12 << QStringLiteral("+12") << 12;
  // Text without a number reads as the minimum but is left as it is: losing the focus doesn't
  // write a number into an empty field.
  QTest::newRow("empty reads the minimum") << 0 << 255 << QString() << 0 << QString() << 0;
  QTest::newRow("empty, minimum not 0") << 10 << 20 << QString() << 10 << QString() << 10;
  QTest::newRow("lone sign reads the minimum") << 5 << 9 << QStringLiteral("-") << 5 << QStringLiteral("-") << 5;
  // Reading stops at the largest 32-bit int instead of wrapping round, so the clamp still ends at
  // the maximum.
  QTest::newRow("too long for an int") << 0 << 255 << QStringLiteral("99999999999") << 2147483647
                                       << QStringLiteral("255") << 255;
}

void TSpin_Edit_Test::Typed_Text_Reads_And_Clamps_On_Focus_Loss()
{
  QFETCH(int, Minimum);
  QFETCH(int, Maximum);
  QFETCH(QString, Typed);
  QFETCH(int, Value_Typed);
  QFETCH(QString, Text_After);
  QFETCH(int, Value_After);

  TFocus_Fixture Fixture;
  QVERIFY(QTest::qWaitForWindowActive(&Fixture.Window));
  Fixture.Edit->Set_Range(Minimum, Maximum);
  // Starts one above the minimum, so the rows that expect the minimum can't pass on a value left
  // over from before.
  Fixture.Edit->Set_Value(Minimum + 1);
  Fixture.Edit->setFocus();
  QVERIFY(Fixture.Edit->hasFocus());
  Fixture.Edit->clear();
  QTest::keyClicks(Fixture.Edit, Typed);
  QCOMPARE(Fixture.Edit->text(), Typed);
  QCOMPARE(Fixture.Edit->Value(), Value_Typed);

  QTest::mouseClick(Fixture.Button, Qt::LeftButton);
  // On some platforms a click gives a button no focus, so it is moved explicitly as well.
  Fixture.Button->setFocus(Qt::MouseFocusReason);
  QVERIFY(!Fixture.Edit->hasFocus());
  QCOMPARE(Fixture.Edit->text(), Text_After);
  QCOMPARE(Fixture.Edit->Value(), Value_After);
}

void TSpin_Edit_Test::Letters_Cannot_Be_Typed()
{
  TSpin_Edit Edit;
  Edit.Set_Range(0, 255);
  Edit.clear();
  // The letter and the space are dropped, and so is the minus, since a sign can only stand in
  // front. What remains is 123.
  QTest::keyClicks(&Edit, QStringLiteral("1a2 -3"));
  QCOMPARE(Edit.text(), QStringLiteral("123"));
  QCOMPARE(Edit.Value(), 123);
}

void TSpin_Edit_Test::Set_Value_And_Set_Range_Clamp()
{
  TSpin_Edit Edit;
  Edit.Set_Range(0, 150);
  Edit.Set_Value(200);
  QCOMPARE(Edit.text(), QStringLiteral("150"));
  Edit.Set_Value(-5);
  QCOMPARE(Edit.Value(), 0);
  Edit.Set_Value(44);
  QCOMPARE(Edit.Value(), 44);
  // What a screen reader is told.
  QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(&Edit);
  QVERIFY(Accessible && Accessible->valueInterface());
  QCOMPARE(Accessible->valueInterface()->currentValue().toInt(), 44);
  QCOMPARE(Accessible->valueInterface()->maximumValue().toInt(), 150);

  // A new range applies to the present value at once: 44 falls to 3, and the next range lifts 3 to
  // 10.
  Edit.Set_Range(0, 3);
  QCOMPARE(Edit.text(), QStringLiteral("3"));
  Edit.Set_Range(10, 20);
  QCOMPARE(Edit.Value(), 10);
  QCOMPARE(Edit.Minimum(), 10);
  QCOMPARE(Edit.Maximum(), 20);
}

void TSpin_Edit_Test::Arrows_Stay_In_Range_data()
{
  QTest::addColumn<QString>("Shown");
  QTest::addColumn<int>("Key");
  QTest::addColumn<int>("Value_After");
  QTest::addColumn<bool>("Up_Enabled");
  QTest::addColumn<bool>("Down_Enabled");

  QTest::newRow("up at the maximum") << QStringLiteral("3") << int(Qt::Key_Up) << 3 << false << true;
  QTest::newRow("down at the minimum") << QStringLiteral("0") << int(Qt::Key_Down) << 0 << true << false;
  QTest::newRow("up inside") << QStringLiteral("1") << int(Qt::Key_Up) << 2 << true << true;
  // The step is taken from the typed number and the result is then clamped: 300 - 1 is 299, which
  // becomes 3. Clamping first would have given 2.
  QTest::newRow("down from above the range") << QStringLiteral("300") << int(Qt::Key_Down) << 3 << false << true;
  QTest::newRow("up from below the range") << QStringLiteral("-4") << int(Qt::Key_Up) << 0 << true << false;
  // An empty field counts as the minimum, 0, so Up leads to 1 and Down is off.
  QTest::newRow("up from no number") << QString() << int(Qt::Key_Up) << 1 << true << false;
}

void TSpin_Edit_Test::Arrows_Stay_In_Range()
{
  QFETCH(QString, Shown);
  QFETCH(int, Key);
  QFETCH(int, Value_After);
  QFETCH(bool, Up_Enabled);
  QFETCH(bool, Down_Enabled);

  TSpin_Edit Edit;
  Edit.Set_Range(0, 3);
  Edit.clear();
  QTest::keyClicks(&Edit, Shown);
  // Asked before the key is pressed, so the flags describe the typed text and not the value after
  // the step.
  QCOMPARE(bool(Edit.stepEnabled() & QAbstractSpinBox::StepUpEnabled), Up_Enabled);
  QCOMPARE(bool(Edit.stepEnabled() & QAbstractSpinBox::StepDownEnabled), Down_Enabled);
  QTest::keyClick(&Edit, static_cast<Qt::Key>(Key));
  QCOMPARE(Edit.Value(), Value_After);
  QCOMPARE(Edit.text(), QString::number(Value_After));
}

QTEST_MAIN(TSpin_Edit_Test)
#include "Spin_Edit_Test.moc"
