// The guide window: a text browser over the embedded Markdown page.
#include "app/shell/HelpWindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

#include "ui/Localization.h"

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Localization::format("help.title", {Localization::text("app.name")}));
    auto* column = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    browser_->setOpenLinks(false);  // the guide has no links out; nothing opens a browser
    browser_->setMarkdown(guideText());
    browser_->document()->setDocumentMargin(16);
    // Markdown tables come without cell padding; the shortcut table reads better with some.
    for (QTextFrame* frame : browser_->document()->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setCellPadding(4);
            format.setCellSpacing(0);
            format.setBorderCollapse(true);
            table->setFormat(format);
        }
    }
    column->addWidget(browser_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    column->addWidget(buttons);
    // Wide enough for the shortcut table and a comfortable line; the window can be resized.
    resize(720, 680);
}

HelpWindow* HelpWindow::present(QWidget* window) {
    auto* open = window->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!open) open = new HelpWindow(window);
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

QString HelpWindow::guideText() {
    QFile guide(QStringLiteral(":/help/guide.md"));
    if (!guide.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(guide.readAll());
}
