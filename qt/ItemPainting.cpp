// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/ItemPainting.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

QStyle* ItemStyle(const QStyleOptionViewItem& opt) { return opt.widget ? opt.widget->style() : QApplication::style(); }

QString DrawItemWithoutText(QStyleOptionViewItem& opt, QPainter* painter) {
    QString text = opt.text;
    opt.text.clear();
    ItemStyle(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    return text;
}

QPalette::ColorGroup ItemColorGroup(const QStyleOptionViewItem& opt) {
    if (!(opt.state & QStyle::State_Enabled)) return QPalette::Disabled;
    return (opt.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}
