// The About window: mark, name, version, maker, licence and the privacy link.
#include "app/shell/AboutWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Version.h"
#include "ui/AppMark.h"
#include "ui/Localization.h"
#include "ui/Palette.h"

namespace {
// The label belongs to `parent`, which deletes it. Word wrap lets a long translation grow
// downwards instead of widening the window.
QLabel* centred(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}
}  // namespace

AboutWindow::AboutWindow(QWidget* parent, std::function<void()> showPrivacy) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutWindow"));
    // Closing deletes the window, also through the OK button, so callers should not keep the
    // pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString appName = Localization::text("app.name");
    setWindowTitle(Localization::format("about.title", {appName}));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 16);
    column->setSpacing(6);
    auto* mark = new QLabel(this);
    mark->setPixmap(AppMark::applicationIcon().pixmap(64, 64));
    mark->setAlignment(Qt::AlignHCenter);
    column->addWidget(mark);
    column->addWidget(centred(appName, Palette::title3Font(QFont::Bold), this));
    column->addWidget(centred(Localization::format("about.version", {QStringLiteral(GRIDWREN_VERSION),
                                                                     QStringLiteral(GRIDWREN_BUILD_NUMBER)}),
                              Palette::captionFont(), this));
    column->addSpacing(8);
    column->addWidget(centred(Localization::text("about.maker"), Palette::systemFont(), this));
    column->addWidget(centred(Localization::text("about.licence"), Palette::captionFont(), this));
    // The target only makes the text a link: a QLabel that does not open external links itself
    // emits linkActivated, and the handler below does the work.
    auto* privacy = centred(QStringLiteral("<a href=\"#privacy\">%1</a>").arg(Localization::text("about.privacy_link")),
                            Palette::captionFont(), this);
    privacy->setObjectName(QStringLiteral("aboutPrivacyLink"));
    privacy->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(privacy, &QLabel::linkActivated, this, [showPrivacy = std::move(showPrivacy)] {
        // Calling an empty std::function would throw, so without a callback the link does nothing.
        if (showPrivacy) showPrivacy();
    });
    column->addWidget(privacy);
    column->addSpacing(8);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);

    // Wide enough for the longest line and for the title in the window manager's title bar,
    // which leaves room for its buttons.
    const QFontMetrics titleMetrics(QApplication::font("QMdiSubWindowTitleBar"));
    // A title 150 wide needs 350 and gets the minimum of 380; one 250 wide gets 450.
    setMinimumWidth(std::max(380, titleMetrics.horizontalAdvance(windowTitle()) + 200));
    adjustSize();
}

// Keeps at most one About window per parent by looking for a direct child of this type before
// building one. If one is open it is brought to the front and the `showPrivacy` passed now is
// dropped; the window keeps the callback it was built with. `window` must not be null.
AboutWindow* AboutWindow::present(QWidget* window, std::function<void()> showPrivacy) {
    auto* open = window->findChild<AboutWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!open) open = new AboutWindow(window, std::move(showPrivacy));
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}
