// The symbol table: theme icon names with a standard-icon fallback for each symbol.
#include "ui/SymbolIcon.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>

namespace SymbolIcon {
namespace {
struct IconChoice {
    const char* themeName;            // a name from the freedesktop icon naming scheme
    QStyle::StandardPixmap fallback;  // always available
};

const QHash<QString, IconChoice>& table() {
    static const QHash<QString, IconChoice> choices = {
        {"folder", {"document-open", QStyle::SP_DirOpenIcon}},
        {"folder.fill", {"document-open", QStyle::SP_DirOpenIcon}},
        {"bolt.fill", {"media-playback-start", QStyle::SP_MediaPlay}},
        {"magnifyingglass", {"edit-find", QStyle::SP_FileDialogContentsView}},
        {"xmark.circle.fill", {"edit-clear", QStyle::SP_LineEditClearButton}},
        {"terminal", {"utilities-terminal", QStyle::SP_ComputerIcon}},
        {"terminal.fill", {"utilities-terminal", QStyle::SP_ComputerIcon}},
        {"arrow.left.arrow.right", {"view-refresh", QStyle::SP_BrowserReload}},
        {"arrow.right", {"go-next", QStyle::SP_ArrowRight}},
        {"square.and.arrow.up", {"document-save-as", QStyle::SP_DialogSaveButton}},
        {"sidebar.right", {"view-right-pane", QStyle::SP_FileDialogDetailedView}},
        {"bubble.left.and.exclamationmark.bubble.right", {"mail-message-new", QStyle::SP_MessageBoxQuestion}},
        {"tablecells.badge.ellipsis", {"x-office-spreadsheet", QStyle::SP_FileDialogListView}},
        {"checkmark.shield.fill", {"security-high", QStyle::SP_DialogApplyButton}},
        {"gauge.with.needle.fill", {"speedometer", QStyle::SP_MediaSeekForward}},
        {"lock.fill", {"object-locked", QStyle::SP_DialogNoButton}},
        {"lock.shield.fill", {"security-high", QStyle::SP_DialogApplyButton}},
        {"square.grid.2x2", {"view-grid", QStyle::SP_FileDialogListView}},
        {"number.square.fill", {"format-text-bold", QStyle::SP_FileDialogInfoView}},
        {"number", {"format-text-bold", QStyle::SP_FileDialogInfoView}},
        {"function", {"accessories-calculator", QStyle::SP_FileDialogInfoView}},
        {"calendar", {"x-office-calendar", QStyle::SP_FileDialogInfoView}},
        {"checkmark.circle", {"emblem-default", QStyle::SP_DialogApplyButton}},
        {"checkmark.circle.fill", {"emblem-default", QStyle::SP_DialogApplyButton}},
        {"textformat", {"format-text-italic", QStyle::SP_FileIcon}},
        {"chart.bar.xaxis", {"office-chart-bar", QStyle::SP_FileDialogDetailedView}},
        {"chart.bar.doc.horizontal", {"office-chart-bar", QStyle::SP_FileDialogDetailedView}},
        {"doc.on.clipboard", {"edit-paste", QStyle::SP_FileIcon}},
        {"envelope.fill", {"mail-send", QStyle::SP_DialogOkButton}},
        {"exclamationmark.triangle.fill", {"dialog-warning", QStyle::SP_MessageBoxWarning}},
        {"paperplane.fill", {"mail-send", QStyle::SP_ArrowForward}},
        {"play.fill", {"media-playback-start", QStyle::SP_MediaPlay}},
        {"doc.text.magnifyingglass", {"system-search", QStyle::SP_FileDialogContentsView}},
        {"internaldrive", {"drive-harddisk", QStyle::SP_DriveHDIcon}},
        {"camera.viewfinder", {"camera-photo", QStyle::SP_DesktopIcon}},
    };
    return choices;
}
}  // namespace

QIcon icon(const char* symbolName) {
    const auto found = table().find(QString::fromUtf8(symbolName));
    const IconChoice choice =
        found != table().end() ? *found : IconChoice{"image-missing", QStyle::SP_FileIcon};
    const QIcon fallback = QApplication::style()->standardIcon(choice.fallback);
    return QIcon::fromTheme(QString::fromUtf8(choice.themeName), fallback);
}

QPixmap tinted(const char* symbolName, const QColor& color, int pixelSize) {
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap = icon(symbolName).pixmap(QSize(pixelSize, pixelSize), ratio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}
}  // namespace SymbolIcon
