/*
 * Paints and sizes menu bar items that carry an icon. The base style draws each such item twice:
 * first the background with no text, then the caption shifted right. The icon is painted in the
 * gap this leaves. Other elements, and items without an icon, go to the base style unchanged.
 */
#include "MenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {
constexpr int IconSize = 16;
constexpr int Gap = 4;
} // namespace

void MenuBarStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuBarItem || !item || item->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Let the base style draw the item's background and caption, shifted
    // right to make room for the picture.
    QStyleOptionMenuItem textOnly = *item;
    textOnly.icon = QIcon();
    textOnly.rect = item->rect.adjusted(IconSize + Gap, 0, 0, 0);
    QStyleOptionMenuItem background = *item;
    background.icon = QIcon();
    background.text.clear();
    QProxyStyle::drawControl(CE_MenuBarItem, &background, painter, widget);
    QProxyStyle::drawControl(CE_MenuBarItem, &textOnly, painter, widget);
    const QIcon::Mode mode = (item->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    // The icon sits Gap pixels from the left and one pixel below centre. For an item 24 high at
    // top 0, center().y() is 11, so the icon's top is 11 - 8 + 1 = 4.
    const QRect iconRect(item->rect.left() + Gap, item->rect.center().y() - IconSize / 2 + 1, IconSize, IconSize);
    item->icon.paint(painter, iconRect, Qt::AlignCenter, mode);
}

QSize MenuBarStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type != CT_MenuBarItem || !item || item->icon.isNull()) {
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    QStyleOptionMenuItem textOnly = *item;
    textOnly.icon = QIcon();
    // The caption is measured with mnemonics as Qt shows them, then widened by IconSize + Gap. Its
    // height is kept at least IconSize + 6, which is 22.
    const QSize textSize = option->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    QSize s = QProxyStyle::sizeFromContents(type, &textOnly, textSize, widget);
    s.rwidth() += IconSize + Gap;
    s.setHeight(qMax(s.height(), IconSize + 6));
    return s;
}
