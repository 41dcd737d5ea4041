// FeedbackView: the sheet in which a user writes a bug report or an idea and sends it.
#pragma once

#include "ui/SheetDialog.h"

class FeedbackView : public SheetDialog {
    Q_OBJECT
public:
    explicit FeedbackView(QWidget* parent);
};
