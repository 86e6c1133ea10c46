#pragma once

#include <QAbstractSpinBox>

// An integer field with up and down arrows. Unlike QSpinBox it lets any text be typed: the value read
// is the integer the text spells (even outside the range), or the minimum when it spells none. Losing
// the focus clamps the shown value into the range; setting a value and the arrows stay within it.
class TSpin_Edit : public QAbstractSpinBox
{
  Q_OBJECT

public:
  explicit TSpin_Edit(QWidget* Parent = nullptr);

  // Sets the range (Maximum below Minimum is raised to Minimum) and clamps the shown value into it.
  void Set_Range(int Minimum, int Maximum);
  [[nodiscard]] int Minimum() const { return Range_Minimum; }
  [[nodiscard]] int Maximum() const { return Range_Maximum; }

  // Clamps Value into the range and shows it.
  void Set_Value(int Value);
  // The integer the text spells, not clamped; Minimum() when the text spells no integer.
  [[nodiscard]] int Value() const;

  void stepBy(int Steps) override;
  QValidator::State validate(QString& Input, int& Position) const override;
  void fixup(QString& Input) const override;

protected:
  [[nodiscard]] StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* Event) override;

private:
  // The integer the text spells, if it spells one that fits an int.
  [[nodiscard]] bool Read_Text(int& Result) const;
  void Clamp_Shown_Value();

  int Range_Minimum = 0;
  int Range_Maximum = 99;
};
