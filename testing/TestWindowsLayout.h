#pragma once

#include "FormKit.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

// The designed layouts of the test window and the result window: places,
// sizes, captions and fonts, kept apart from what the windows do.
namespace TestWindowsLayout {

using namespace Qt::StringLiterals;

// Metric-compatible stand-ins follow the fonts the layout was designed with.
inline const QStringList SerifFamilies { u"Times New Roman"_s, u"Liberation Serif"_s };
inline const QStringList SansFamilies { u"MS Sans Serif"_s, u"Liberation Sans"_s };

// Test window: outer size 1009 x 576 with a sizeable frame (4 px) and a title bar (23 px).
inline constexpr int TestClientWidth = 1009 - 2 * 4;
inline constexpr int TestClientHeight = 576 - 2 * 4 - 23;
inline constexpr int TestFontSize = 11;
inline constexpr int Panel1Height = 81;
inline constexpr QRect Panel2Place { 0, 32, 985, 41 };
inline constexpr int StatusPanelWidths[] { 60, 50, 50 };

inline const ControlDesign StartButton { u"BitBtn41"_s, u"Начать  тест"_s, { 16, 6, 105, 22 }, 13, false, {},
    SerifFamilies };
inline const ControlDesign FinishButton { u"BitBtn42"_s, u"Закончить  тест"_s, { 864, 6, 105, 21 }, 13, false, {},
    SerifFamilies };
inline const ControlDesign PromptLabel { u"Label1"_s, u"Выберите правильный ответ"_s, { 152, 8, 0, 0 }, 19, true, {},
    SerifFamilies };
// Answer buttons in code order: A) is code 1, E) is code 5.
inline const std::array<ControlDesign, 5> AnswerButtons { {
    { u"BitBtn43"_s, u"A)"_s, { 416, 5, 33, 25 }, 19, true, {}, SerifFamilies },
    { u"BitBtn44"_s, u"B)"_s, { 456, 5, 33, 25 }, 19, true, {}, SerifFamilies },
    { u"BitBtn45"_s, u"C)"_s, { 496, 5, 33, 25 }, 19, true, {}, SerifFamilies },
    { u"BitBtn46"_s, u"D)"_s, { 536, 5, 33, 25 }, 19, true, {}, SerifFamilies },
    { u"BitBtn47"_s, u"E)"_s, { 576, 5, 33, 25 }, 19, true, {}, SerifFamilies },
} };
// Number button n (1 to 40) in Panel2.
inline constexpr QRect numberButtonPlace(int n)
{
    return { 16 + 24 * (n - 1), 11, 22, 22 };
}

// Result window: fixed client area.
inline constexpr int ResultClientWidth = 486;
inline constexpr int ResultClientHeight = 232;
inline constexpr int ResultFontSize = 11;
inline const std::array<ControlDesign, 3> ResultCaptions { {
    { u"Label1"_s, u"Вы  правильно ответили на   -  "_s, { 16, 40, 0, 0 }, 24, true, {}, SansFamilies },
    { u"Label2"_s, u"Что  составляет    -           %"_s, { 16, 88, 0, 0 }, 24, true, {}, SansFamilies },
    { u"Label3"_s, u"Ваша  оценка        -   "_s, { 16, 128, 0, 0 }, 24, true, {}, SansFamilies },
} };
// Right count, percentage, mark: red numbers in boxes of fixed size.
inline const std::array<ControlDesign, 3> ResultNumbers { {
    { u"Label4"_s, u""_s, { 400, 40, 81, 29 }, 24, true, {}, SansFamilies },
    { u"Label5"_s, u""_s, { 264, 88, 65, 29 }, 24, true, {}, SansFamilies },
    { u"Label6"_s, u""_s, { 264, 128, 81, 29 }, 24, true, {}, SansFamilies },
} };
inline const ControlDesign OkButton { u"Button1"_s, u"Ок"_s, { 184, 184, 129, 33 }, 16, true, {}, SansFamilies };

} // namespace TestWindowsLayout
