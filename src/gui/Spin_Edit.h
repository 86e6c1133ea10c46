#pragma once

#include <QAbstractSpinBox>

// An integer field with up and down arrows. Unlike QSpinBox it lets any integer be typed, in range or
// not (other characters are refused): the value read is the integer the text spells, or the minimum
// when it spells none. Losing the focus clamps the shown value into the range; setting a value and the
// arrows stay within it.
class TSpin_Edit : public QAbstractSpinBox
{
  Q_OBJECT
  // Read by the accessibility layer, which asks a spin box for these properties by name.
  Q_PROPERTY(int value READ Value WRITE Set_Value USER true)
  Q_PROPERTY(int minimum READ Minimum)
  Q_PROPERTY(int maximum READ Maximum)

public:
  explicit TSpin_Edit(QWidget* Parent = nullptr);

  // Sets the range (Maximum below Minimum is raised to Minimum) and clamps the shown value into it.
  void Set_Range(int Minimum, int Maximum);
  [[nodiscard]] int Minimum() const { return Range_Minimum; }
  [[nodiscard]] int Maximum() const { return Range_Maximum; }

  // Clamps Value into the range and shows it.
  void Set_Value(int Value);
  // The integer the text spells (an optional sign and decimal digits), not clamped into the range but
  // saturated to the int range; Minimum() when the text spells no integer (empty, a lone sign).
  [[nodiscard]] int Value() const;

  // Steps from the value read, within the range; the arrows are enabled while a step can move it.
  void stepBy(int Steps) override;
  [[nodiscard]] StepEnabled stepEnabled() const override;
  // Any optionally signed run of decimal digits, or empty, is acceptable; nothing else can be typed.
  QValidator::State validate(QString& Input, int& Position) const override;

protected:
  void focusOutEvent(QFocusEvent* Event) override;

private:
  // The integer the text spells, if it spells one.
  [[nodiscard]] bool Read_Text(int& Result) const;
  void Clamp_Shown_Value();

  int Range_Minimum = 0;
  int Range_Maximum = 99;
};
