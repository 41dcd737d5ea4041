// PrivacyPolicySheet: the application's privacy statement, that all processing is local, that no
// file data ever leaves the machine and what does go online, in a fixed 440 × 320 sheet whose
// text scrolls. Its close
// button (Escape) dismisses it.
#pragma once

#include "ui/SheetDialog.h"

class PrivacyPolicySheet : public SheetDialog {
    Q_OBJECT
public:
    explicit PrivacyPolicySheet(QWidget* parent);
};
