#include "qt/ItemPainting.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

QString DrawItemWithoutText(QStyleOptionViewItem& opt, QPainter* painter, QStyle*& style) {
    QString text = opt.text;
    opt.text.clear();
    style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    return text;
}

QPalette::ColorGroup ItemColorGroup(const QStyleOptionViewItem& opt) {
    if (!(opt.state & QStyle::State_Enabled)) return QPalette::Disabled;
    return (opt.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}
