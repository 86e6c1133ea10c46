#pragma once

#include "image/Base_Structure.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QUndoStack;

// The undo history of the window's image, on Qt's undo framework. Each step holds the image as it was
// before it and, once the step has been undone, as it was after it; two steps in a row share the image
// between them, so the history holds about one image a step. It keeps at most 64 steps, and fewer for
// a big image so that the images it holds stay within about 256 MiB; the oldest go first. The memory of
// the last image it let go of is kept (one image more) for the next copy.
class TEdit_History : public QObject
{
  Q_OBJECT

public:
  // Image is the window's image, which undo and redo replace; After_Change runs after each, to show it.
  TEdit_History(TFlexible_Byte_Array& Image, std::function<void()> After_Change, QObject* Parent = nullptr);
  ~TEdit_History() override;

  [[nodiscard]] QUndoStack* Stack() const { return Undo_Stack; }

  // An empty history for an image of Image_Length bytes, marked as saved (Open, Reload).
  void Start(std::uint32_t Image_Length);

  // An empty history for the image as it is (a load that loaded nothing): whether the image is the
  // file last loaded or saved stays as it was, and no undo ever reaches the file's image again.
  void Forget();

  // The image as it is now, to be changed and then handed to Record as Before. Copied into the memory
  // of an image the history let go of (the oldest step, dropped to stay within its bounds) when that
  // holds room for it: a copy of a big map into new memory spends most of its time having the
  // system hand out its pages.
  [[nodiscard]] TFlexible_Byte_Array Copy_Of_Image();

  // Records a change already made to the image: Before is the image as it was. A change that left the
  // image as it was records nothing.
  void Record(const QString& Text, TFlexible_Byte_Array&& Before);

  // The image now is the file on disk (a save).
  void Mark_Saved();

  static constexpr int Most_Steps = 64;
  static constexpr std::uint64_t Most_Bytes = std::uint64_t{256} << 20;

private:
  class TStep;

  // Takes the memory of an image no step holds any more, for the next Copy_Of_Image.
  void Keep_Spare(TFlexible_Byte_Array&& Unheld);

  TFlexible_Byte_Array& Image;
  // The last image let go of; one is enough, as each step drops at most one image that no other
  // step shares.
  TFlexible_Byte_Array Spare;
  std::function<void()> After_Change;
  QUndoStack* Undo_Stack = nullptr;
  TStep* Latest = nullptr; // the step pushed last, owned by the stack
};
