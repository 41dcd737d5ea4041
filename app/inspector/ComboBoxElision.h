// ComboBoxElision: makes a combo box end its current text in an ellipsis when the text is wider
// than the box, where the style would cut it off mid-letter. It paints the box in place of
// QComboBox::paintEvent through an event filter, so the box stays a plain QComboBox.
//
//     ComboBoxElision::install(picker);
#pragma once

#include <QString>

class QComboBox;

namespace ComboBoxElision {
// Paints `box` with its current text elided from now on; the filter lives as the box's child.
void install(QComboBox* box);
// The current text of `box` as it is drawn: whole, or shortened to the edit field with "…".
QString displayedText(const QComboBox* box);
}  // namespace ComboBoxElision
