#pragma once

#include <QIcon>
#include <QToolButton>

// A flat toggle button with one picture for up, one for down (also shown while pressed) and one for
// disabled. "Down" is Qt's checked state. A click on an up button puts it down; a click on a down button
// releases it only while Allow_All_Up is on. clicked() is emitted after the click changed the state, so
// its handler already sees the button down. Tag is free for the owner; Group_Index is only kept, since
// every button of ours is alone in its group and so no partner needs releasing.
class TSpeed_Button : public QToolButton
{
  Q_OBJECT

public:
  explicit TSpeed_Button(QWidget* Parent = nullptr);

  // Replaces the button's icon with the three pictures (each at every size it comes in).
  void Set_Pictures(const QIcon& Up, const QIcon& Down, const QIcon& Disabled);

  [[nodiscard]] bool Down() const { return isChecked(); }
  void Set_Down(bool Down) { setChecked(Down); }

  [[nodiscard]] bool Allow_All_Up() const { return All_Up_Allowed; }
  void Set_Allow_All_Up(bool Allow) { All_Up_Allowed = Allow; }

  [[nodiscard]] int Tag() const { return Tag_Value; }
  void Set_Tag(int Tag) { Tag_Value = Tag; }

  [[nodiscard]] int Group_Index() const { return Group; }
  void Set_Group_Index(int Group_Index) { Group = Group_Index; }

protected:
  void nextCheckState() override;
  void initStyleOption(QStyleOptionToolButton* Option) const override;

private:
  bool All_Up_Allowed = false;
  int Tag_Value = 0;
  int Group = 0;
};
