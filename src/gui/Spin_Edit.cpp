#include "gui/Spin_Edit.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>
#include <limits>

TSpin_Edit::TSpin_Edit(QWidget* Parent) : QAbstractSpinBox(Parent)
{
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setWrapping(false);
  lineEdit()->setText(QString::number(Range_Minimum));
  // The arrows' enabled look follows the text as it is typed.
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] { update(); });
}

void TSpin_Edit::Set_Range(int Minimum, int Maximum)
{
  Range_Minimum = Minimum;
  Range_Maximum = std::max(Minimum, Maximum);
  Clamp_Shown_Value();
}

void TSpin_Edit::Set_Value(int Value)
{
  const QString Text = QString::number(std::clamp(Value, Range_Minimum, Range_Maximum));
  if (lineEdit()->text() != Text)
    lineEdit()->setText(Text);
  update();
}

int TSpin_Edit::Value() const
{
  int Result = 0;
  return Read_Text(Result) ? Result : Range_Minimum;
}

bool TSpin_Edit::Read_Text(int& Result) const
{
  const QString Text = lineEdit()->text().trimmed();
  qsizetype Index = 0;
  const bool Negative = Text.startsWith(u'-');
  if (Negative || Text.startsWith(u'+'))
    Index = 1;
  if (Index == Text.size())
    return false;
  // A number too long for an int still spells a number: it reads as the nearest int, so that losing
  // the focus brings it to the nearer end of the range rather than to the minimum.
  long long Magnitude = 0;
  for (; Index < Text.size(); ++Index)
  {
    const char16_t Digit = Text.at(Index).unicode();
    if (Digit < u'0' || Digit > u'9')
      return false;
    Magnitude = std::min<long long>(Magnitude * 10 + (Digit - u'0'), 1LL << 32);
  }
  Result = static_cast<int>(std::clamp<long long>(Negative ? -Magnitude : Magnitude, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
  return true;
}

void TSpin_Edit::Clamp_Shown_Value()
{
  // Text that spells no number reads as the minimum, which is in range: it is left as typed.
  int Number = 0;
  if (Read_Text(Number) && (Number < Range_Minimum || Number > Range_Maximum))
    Set_Value(Number);
}

void TSpin_Edit::stepBy(int Steps)
{
  const long long Stepped = static_cast<long long>(Value()) + Steps;
  Set_Value(static_cast<int>(std::clamp<long long>(Stepped, Range_Minimum, Range_Maximum)));
  selectAll();
}

QAbstractSpinBox::StepEnabled TSpin_Edit::stepEnabled() const
{
  if (isReadOnly())
    return StepNone;
  const int Current = Value();
  StepEnabled Enabled = StepNone;
  if (Current < Range_Maximum)
    Enabled |= StepUpEnabled;
  if (Current > Range_Minimum)
    Enabled |= StepDownEnabled;
  return Enabled;
}

QValidator::State TSpin_Edit::validate(QString& Input, int& Position) const
{
  Q_UNUSED(Position);
  // Any integer may be typed, in range or not, and so may the steps towards one (empty, a lone
  // sign); letters and other characters are refused, as the classic spin edit refuses the keys.
  for (qsizetype Index = 0; Index < Input.size(); ++Index)
  {
    const QChar Character = Input.at(Index);
    const bool Sign = Index == 0 && (Character == u'-' || Character == u'+');
    if (!Sign && !(Character >= u'0' && Character <= u'9'))
      return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

void TSpin_Edit::focusOutEvent(QFocusEvent* Event)
{
  Clamp_Shown_Value();
  QAbstractSpinBox::focusOutEvent(Event);
}
