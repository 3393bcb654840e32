#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

// The designed layouts of the test window and the result window: places,
// sizes, captions and fonts, kept apart from what the windows do.
namespace TestWindowsLayout {

struct Place {
    int left;
    int top;
    int width;
    int height;

    QRect rect() const { return { left, top, width, height }; }
};

struct Control {
    const char16_t *name;
    Place place;
    const char16_t *text;
    int pixelSize; // 0: the window's font
    bool bold;
};

inline QFont font(const QStringList &families, int pixelSize, bool bold = false)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Metric-compatible stand-ins follow the fonts the layout was designed with.
inline const QStringList SerifFamilies { QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif") };
inline const QStringList SansFamilies { QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans") };

// Test window: outer size 1009 x 576 with a sizeable frame (4 px) and a title bar (23 px).
inline constexpr int TestClientWidth = 1009 - 2 * 4;
inline constexpr int TestClientHeight = 576 - 2 * 4 - 23;
inline constexpr int TestFontSize = 11;
inline constexpr int Panel1Height = 81;
inline constexpr Place Panel2Place { 0, 32, 985, 41 };
inline constexpr int StatusPanelWidths[] { 60, 50, 50 };

inline constexpr Control StartButton { u"BitBtn41", { 16, 6, 105, 22 }, u"Начать  тест", 13, false };
inline constexpr Control FinishButton { u"BitBtn42", { 864, 6, 105, 21 }, u"Закончить  тест", 13, false };
inline constexpr Control PromptLabel { u"Label1", { 152, 8, 0, 0 }, u"Выберите правильный ответ", 19, true };
// Answer buttons in code order: A) is code 1, E) is code 5.
inline constexpr std::array<Control, 5> AnswerButtons { {
    { u"BitBtn43", { 416, 5, 33, 25 }, u"A)", 19, true },
    { u"BitBtn44", { 456, 5, 33, 25 }, u"B)", 19, true },
    { u"BitBtn45", { 496, 5, 33, 25 }, u"C)", 19, true },
    { u"BitBtn46", { 536, 5, 33, 25 }, u"D)", 19, true },
    { u"BitBtn47", { 576, 5, 33, 25 }, u"E)", 19, true },
} };
// Number button n (1 to 40) in Panel2.
inline constexpr Place numberButtonPlace(int n)
{
    return { 16 + 24 * (n - 1), 11, 22, 22 };
}

// Result window: fixed client area.
inline constexpr int ResultClientWidth = 486;
inline constexpr int ResultClientHeight = 232;
inline constexpr int ResultFontSize = 11;
inline constexpr std::array<Control, 3> ResultCaptions { {
    { u"Label1", { 16, 40, 0, 0 }, u"Вы  правильно ответили на   -  ", 24, true },
    { u"Label2", { 16, 88, 0, 0 }, u"Что  составляет    -           %", 24, true },
    { u"Label3", { 16, 128, 0, 0 }, u"Ваша  оценка        -   ", 24, true },
} };
// Right count, percentage, mark: red numbers in boxes of fixed size.
inline constexpr std::array<Control, 3> ResultNumbers { {
    { u"Label4", { 400, 40, 81, 29 }, u"", 24, true },
    { u"Label5", { 264, 88, 65, 29 }, u"", 24, true },
    { u"Label6", { 264, 128, 81, 29 }, u"", 24, true },
} };
inline constexpr Control OkButton { u"Button1", { 184, 184, 129, 33 }, u"Ок", 16, true };

// A window placed in the middle of the desktop is centred the first time it
// shows and later comes back where it was left.
inline void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace TestWindowsLayout
