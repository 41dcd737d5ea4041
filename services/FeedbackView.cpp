// The feedback sheet's frame; the form fills it.
#include "services/FeedbackView.h"

FeedbackView::FeedbackView(QWidget* parent) : SheetDialog(QStringLiteral("Send Feedback / Report Bug"), parent) {
    resize(520, 480);
}
