#pragma once
// An item delegate that hands each row of a list to a drawing routine of
// the list's owner (the owner-drawn lists of the settings pages).

#include <QStyledItemDelegate>

#include <functional>

namespace owner_draw_delegate {

class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    // row, the row's rectangle, whether it has the focus (current row).
    using DrawItem = std::function<void(QPainter *, int, const QRect &, bool)>;
    TOwnerDrawDelegate(QObject *parent, int rowHeight, DrawItem draw)
        : QStyledItemDelegate(parent), rowHeight(rowHeight), draw(std::move(draw))
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        draw(painter, index.row(), option.rect, option.state.testFlag(QStyle::State_HasFocus) ||
                                                    option.state.testFlag(QStyle::State_Selected));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {100, rowHeight};
    }

private:
    int rowHeight;
    DrawItem draw;
};

}  // namespace owner_draw_delegate
