// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the list's and the table's own text drawing share: the item drawn by
// the style without its text, and the colour group the text takes.
#include <QPalette>
#include <QString>
#include <QStyleOptionViewItem>

class QPainter;
class QStyle;

// The style that draws opt's item: its view's, or the application's.
QStyle* ItemStyle(const QStyleOptionViewItem& opt);

// Draws background, selection and focus of opt as the style does, leaves
// opt's text empty and returns it.
QString DrawItemWithoutText(QStyleOptionViewItem& opt, QPainter* painter);

QPalette::ColorGroup ItemColorGroup(const QStyleOptionViewItem& opt);
