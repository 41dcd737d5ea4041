// The symbol table: theme icon names with a standard-icon fallback for each symbol.
#include "ui/SymbolIcon.h"

#include <QApplication>
#include <QHash>
#include <QStandardPaths>
#include <QPainter>
#include <QStyle>

namespace SymbolIcon {
namespace {
// Serves twice in useIconThemes(): as the main theme when the desktop names no usable one, and as
// the fallback theme in every case.
constexpr const char* bundledTheme = "breeze";

// How one symbol is drawn: icon() tries themeName first and uses the fallback only when no theme
// supplies that name. The pointers refer to string literals, so copying an entry is cheap and
// safe.
struct IconChoice {
    const char* themeName;            // a name from the freedesktop icon naming scheme
    QStyle::StandardPixmap fallback;  // always available
};

// Built on the first call and never changed afterwards, so the returned reference and iterators
// into it stay valid. Several symbols may share a theme name, as "lock.fill" does not but
// "lock.shield.fill" and "checkmark.shield.fill" do with "security-high", so a theme name cannot
// be mapped back to one symbol.
const QHash<QString, IconChoice>& table() {
    // Names from the freedesktop naming scheme where one fits, otherwise names the Breeze theme
    // (installed with the program's dependencies) draws the right picture for.
    static const QHash<QString, IconChoice> choices = {
        {"folder", {"document-open", QStyle::SP_DirOpenIcon}},
        {"folder.fill", {"document-open", QStyle::SP_DirOpenIcon}},
        {"bolt.fill", {"quickopen", QStyle::SP_MediaPlay}},
        {"magnifyingglass", {"edit-find", QStyle::SP_FileDialogContentsView}},
        {"xmark.circle.fill", {"edit-clear", QStyle::SP_LineEditClearButton}},
        {"terminal", {"dialog-scripts", QStyle::SP_ComputerIcon}},  // an outline: legible when greyed out
        {"terminal.fill", {"utilities-terminal", QStyle::SP_ComputerIcon}},
        {"arrow.left.arrow.right", {"vcs-diff", QStyle::SP_ArrowRight}},
        {"arrow.right", {"go-next", QStyle::SP_ArrowRight}},
        {"square.and.arrow.up", {"document-export", QStyle::SP_ArrowUp}},
        {"sidebar.right", {"view-split-left-right", QStyle::SP_FileDialogDetailedView}},  // light at toolbar size
        {"bubble.left.and.exclamationmark.bubble.right", {"dialog-messages", QStyle::SP_MessageBoxQuestion}},
        {"tablecells.badge.ellipsis", {"table", QStyle::SP_FileDialogListView}},
        {"checkmark.shield.fill", {"security-high", QStyle::SP_DialogApplyButton}},
        {"gauge.with.needle.fill", {"speedometer", QStyle::SP_MediaSeekForward}},
        {"lock.fill", {"object-locked", QStyle::SP_DialogNoButton}},
        {"lock.shield.fill", {"security-high", QStyle::SP_DialogApplyButton}},
        {"square.grid.2x2", {"view-grid", QStyle::SP_FileDialogListView}},
        {"number.square.fill", {"format-list-ordered", QStyle::SP_FileDialogInfoView}},
        {"number", {"format-list-ordered", QStyle::SP_FileDialogInfoView}},
        {"function", {"code-function", QStyle::SP_FileDialogInfoView}},
        {"calendar", {"view-calendar", QStyle::SP_FileDialogInfoView}},
        {"checkmark.circle", {"dialog-ok", QStyle::SP_DialogApplyButton}},
        {"checkmark.circle.fill", {"dialog-ok", QStyle::SP_DialogApplyButton}},
        {"textformat", {"draw-text", QStyle::SP_FileIcon}},
        {"chart.bar.xaxis", {"view-statistics", QStyle::SP_FileDialogDetailedView}},
        {"chart.bar.doc.horizontal", {"office-chart-bar", QStyle::SP_FileDialogDetailedView}},
        {"doc.on.clipboard", {"edit-copy", QStyle::SP_FileIcon}},
        {"envelope.fill", {"mail-message", QStyle::SP_DialogOkButton}},
        {"exclamationmark.triangle.fill", {"dialog-warning", QStyle::SP_MessageBoxWarning}},
        {"paperplane.fill", {"document-send", QStyle::SP_ArrowForward}},
        {"play.fill", {"media-playback-start", QStyle::SP_MediaPlay}},
        {"doc.text.magnifyingglass", {"system-search", QStyle::SP_FileDialogContentsView}},
        {"internaldrive", {"drive-harddisk", QStyle::SP_DriveHDIcon}},
        {"camera.viewfinder", {"camera-photo", QStyle::SP_DesktopIcon}},
        {"stop.fill", {"process-stop", QStyle::SP_MediaStop}},
    };
    return choices;
}

// Makes the theme icons findable once: the system's icon folders are searched even where the
// platform names none (no desktop session, the offscreen platform), and Breeze answers every
// name the desktop's own theme does not have.
void useIconThemes() {
    // The initialiser of a function-local static runs exactly once, on the first call; later calls
    // cost only a check. A theme change after that is not examined again here.
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        // Finds every existing "icons" directory below the platform's generic data locations, not
        // just the first.
        QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory);
        folders << QStringLiteral("/usr/share/icons");
        for (const QString& folder : folders) {
            // Appended behind the paths Qt already had, so those keep precedence. The check avoids
            // searching a folder twice, as when /usr/share/icons was also found by locateAll().
            if (!paths.contains(folder)) paths << folder;
        }
        QIcon::setThemeSearchPaths(paths);
        // "hicolor" is the base theme of the freedesktop scheme, which applications install their
        // own icons into, so it counts as having no desktop theme. Any other theme stays in
        // charge.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
            QIcon::setThemeName(QString::fromLatin1(bundledTheme));
        }
        // Set even when the desktop has its own theme: a name missing there is then looked up in
        // Breeze before the standard icon is used.
        QIcon::setFallbackThemeName(QString::fromLatin1(bundledTheme));
        return true;
    }();
    Q_UNUSED(done);
}
}  // namespace

QIcon icon(const char* symbolName) {
    // Has to precede fromTheme(), which would otherwise search without the added folders and the
    // Breeze fallback.
    useIconThemes();
    const auto found = table().find(QString::fromUtf8(symbolName));
    // An unknown symbol still gets a picture: "image-missing" from the theme, or the plain file
    // icon when no theme has that either.
    const IconChoice choice = found != table().end() ? *found : IconChoice{"image-missing", QStyle::SP_FileIcon};
    // Fetched from the application's style, so a QApplication must exist before any icon is
    // requested.
    const QIcon fallback = QApplication::style()->standardIcon(choice.fallback);
    return QIcon::fromTheme(QString::fromUtf8(choice.themeName), fallback);
}

// QHash keeps no order, so the names come in an arbitrary sequence; sort them where order matters.
QStringList symbolNames() { return table().keys(); }

QString themeName(const char* symbolName) {
    const auto found = table().find(QString::fromUtf8(symbolName));
    // Unlike icon(), this substitutes nothing for an unknown symbol: the empty string is what lets
    // hasThemeIcon() tell it apart.
    return found != table().end() ? QString::fromLatin1(found->themeName) : QString();
}

bool hasThemeIcon(const char* symbolName) {
    useIconThemes();
    const QString name = themeName(symbolName);
    // The empty check comes first, so an unknown symbol answers false without a theme lookup.
    return !name.isEmpty() && QIcon::hasThemeIcon(name);
}

QPixmap tinted(const char* symbolName, const QColor& color, int pixelSize) {
    const qreal ratio = qApp->devicePixelRatio();
    // pixelSize is in logical pixels: 16 at a ratio of 2 asks for up to 32 by 32 device pixels,
    // which keeps the symbol sharp on dense screens.
    QPixmap pixmap = icon(symbolName).pixmap(QSize(pixelSize, pixelSize), ratio);
    QPainter painter(&pixmap);
    // SourceIn takes the colour from the fill and multiplies its alpha by what is already drawn.
    // With an opaque colour, transparent pixels stay transparent and a half-covered edge pixel
    // becomes the colour at half opacity; the icon's own hues are lost.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}
}  // namespace SymbolIcon
