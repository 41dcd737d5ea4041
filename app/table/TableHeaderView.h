// TableHeaderView: the table's column header. A data column's title is drawn in parts, the
// selection mark, the name, the type badge and the sort arrow, and when the column is too narrow
// only the name is shortened with "…", so the badge and the arrow always stay in view. The arrow
// comes from the header's own sort indicator; when rows are sorted by several columns, each
// sorted column also shows its place among the keys.
#pragma once

#include <QHeaderView>
#include <utility>
#include <vector>

class TableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TableHeaderView(QWidget* parent = nullptr);

    // What a section shows at its current width: the parts of its title after shortening.
    struct ShownTitle {
        QString mark;  // "• " or empty
        QString name;  // the name, ending in "…" when shortened
        QString tail;  // " [badge]" and, on the sort column, " ▲" or " ▼"
        QString text() const { return mark + name + tail; }
    };
    ShownTitle shownTitle(int logicalIndex) const;
    // The sections sorted by, first key first, with their directions. With two keys or more each
    // sorted section shows its arrow and its place ("▲1", "▼2"); with one, the sort indicator's
    // arrow alone shows.
    void setSortKeys(std::vector<std::pair<int, bool>> keys);
    const std::vector<std::pair<int, bool>>& sortKeys() const { return sortKeys_; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    // The room for text in a section `width` wide.
    int textWidth(int width) const;

    std::vector<std::pair<int, bool>> sortKeys_;  // section and ascending, per sort key
};
