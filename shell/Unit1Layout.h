/*
 * Holds the designed values of the main window as constants: the caption and geometry, one name,
 * caption and picture index per menu entry, the sizes and captions of the fold buttons and panels,
 * and the filter for picking a sound file. Everything is an inline constant in one namespace, so
 * each including file reads the same values with nothing to set up or call.
 */
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

// The main window as designed: captions (blanks included), pictures and
// positions. Kept apart from the handlers.
namespace Unit1Layout {

using namespace Qt::StringLiterals;

inline const QString Caption = u"Обучающая система"_s;
inline constexpr QRect DesignedGeometry { 267, 113, 993, 716 };

struct MenuItem {
    QString name;
    QString caption;
    int image; // index into the menu pictures, -1 for none
};

namespace Menu {
inline const MenuItem nn1 { u"nn1"_s, u"HTML  "_s, 2 };
inline const MenuItem nn2 { u"nn2"_s, u"Схема   "_s, 4 };
inline const MenuItem nn3 { u"nn3"_s, u"Video    "_s, 3 };
inline const MenuItem nn4 { u"nn4"_s, u"Приложение"_s, 6 };
inline const MenuItem nn6 { u"nn6"_s, u"Мелодия "_s, 1 };
// The doubled backslash in the source puts one backslash into the caption.
inline const MenuItem N5 { u"N5"_s, u"Вкл\\Выкл. Мелодию"_s, -1 };
inline const MenuItem N7 { u"N7"_s, u"Выбрать мелодию"_s, -1 };
inline const MenuItem nn7 { u"nn7"_s, u"   Звук                 "_s, 0 };
inline const MenuItem N8 { u"N8"_s, u"Вкл\\выкл звук"_s, -1 };
inline const MenuItem nn5 { u"nn5"_s, u"Начать тестирование           "_s, 5 };
inline const MenuItem N1 { u"N1"_s, u"Редактирование"_s, -1 };
inline const MenuItem N4 { u"N4"_s, u"Пароль"_s, -1 };
inline const MenuItem N2 { u"N2"_s, u"О программе"_s, -1 };
inline const MenuItem N3 { u"N3"_s, u"Выход"_s, -1 };
} // namespace Menu

inline constexpr int Panel1Height = 33;
inline const QString FoldCaption = u"Свернуть список тем"_s;
inline const QString UnfoldCaption = u"Развернуть список тем"_s;
inline constexpr QRect BitBtn5Geometry { 0, 1, 337, 25 };
// Starting 7 pixels left and 7 pixels wider, this button ends at x 337, the same right edge as
// BitBtn5 (0 + 337).
inline constexpr QRect BitBtn4Geometry { -7, 1, 344, 25 };
inline constexpr QPoint DBText1Position { 352, 8 };
inline constexpr int TreePanelWidth = 345;
inline constexpr int FoldedTreePanelWidth = 15;
inline constexpr int StatusBarHeight = 19;

// Labels and pattern lists alternate, separated by "|", and patterns within a list by ";".
inline const QString OpenDialog1Filter = u"Все звуки|*.mid;*.wav;*.mp3;*.kar;*.avi;*.wmv|Все файлы|*.*"_s;

} // namespace Unit1Layout
