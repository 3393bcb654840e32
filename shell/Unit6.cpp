#include "Unit6.h"

#include "FormKit.h"
#include "SignInArt.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

TForm6 *Form6 = nullptr;

namespace {

// The window as designed.
namespace Design {
const QString caption = u"Form6"_s;
constexpr QSize clientSize(712, 390);
constexpr QRect image1(0, 0, 712, 390);
constexpr QRect image2(440, 280, 153, 49); // over the drawn entry button
constexpr QRect edit1(232, 240, 361, 24); // name, tab order 0
constexpr QRect edit2(320, 200, 273, 24); // group, tab order 1
constexpr int fadeInterval = 100; // ms, both timers
const QColor editText(0, 0, 128);

QFont windowFont()
{
    QFont f(u"MS Sans Serif"_s);
    f.setPixelSize(11);
    return f;
}

QFont editFont()
{
    QFont f(u"MS Sans Serif"_s);
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}
} // namespace Design

// Dragging the window by its picture. One window, one pointer: the state
// lives here rather than in the window.
struct DragState {
    bool armed = false;
    int x0 = 0;
    int y0 = 0;
};
DragState drag;

QLineEdit *makeEdit(QWidget *parent, const QString &name, const QRect &place)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(place);
    edit->setFont(Design::editFont());
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::white);
    // The frame takes its shades from the window colour, which here is the key red.
    palette.setColor(QPalette::Window, QColor(212, 208, 200));
    palette.setColor(QPalette::Text, Design::editText);
    edit->setPalette(palette);
    return edit;
}

QTimer *makeTimer(QObject *parent, const QString &name)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(Design::fadeInterval);
    return timer;
}

} // namespace

TForm6::TForm6(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(u"Form6"_s);
    setWindowTitle(Design::caption);
    setFont(Design::windowFont());
    setFixedSize(Design::clientSize);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(SignInArt::keyColour));
    setPalette(palette);
    setAutoFillBackground(true);

    // The course directory is the current directory at start.
    const QImage art = SignInArt::forCourse(QDir::currentPath());
    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(Design::image1);
    Image1->setPixmap(QPixmap::fromImage(art));
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);

    // The boxes come before the entry area so that Tab visits name, then group.
    Edit1 = makeEdit(this, u"Edit1"_s, Design::edit1);
    Edit2 = makeEdit(this, u"Edit2"_s, Design::edit2);
    setTabOrder(Edit1, Edit2);

    Image2 = new QWidget(this);
    Image2->setObjectName(u"Image2"_s);
    Image2->setGeometry(Design::image2);
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->installEventFilter(this);

    // The colour key: the red field is neither drawn nor clicked.
    setMask(SignInArt::visibleRegion(art));

    Timer1 = makeTimer(this, u"Timer1"_s);
    Timer2 = makeTimer(this, u"Timer2"_s);
    connect(Timer1, &QTimer::timeout, this, &TForm6::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm6::Timer2Timer);

    setOpacity(0);
    Timer1->start();
    Edit1->setFocus();
}

TForm6::~TForm6()
{
    if (Form6 == this) {
        Form6 = nullptr;
    }
}

QString TForm6::studentName() const
{
    return Edit1->text();
}

QString TForm6::studentGroup() const
{
    return Edit2->text();
}

void TForm6::setOpacity(int value)
{
    m_opacity = qBound(0, value, 255);
    setWindowOpacity(m_opacity / 255.0);
}

void TForm6::Timer1Timer()
{
    setOpacity(m_opacity + 10);
    if (m_opacity > 240) {
        Timer1->stop(); // at 250: never quite opaque
    }
}

void TForm6::Timer2Timer()
{
    Timer1->stop();
    setOpacity(m_opacity - 10);
    if (m_opacity < 40) {
        if (m_mainWindow) {
            m_mainWindow->showMaximized();
        }
        hide();
        Timer2->stop();
    }
}

void TForm6::Image2Click()
{
    if (!Timer2->isActive()) {
        Timer2->start(); // restarting would only delay the running fade-out
    }
}

void TForm6::Image1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    drag.armed = true;
    drag.x0 = x;
    drag.y0 = y;
}

void TForm6::Image1MouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (drag.armed) {
        // The picture moves with the window, so the grabbed point stays under the pointer.
        move(pos().x() + x - drag.x0, pos().y() + y - drag.y0);
    }
}

void TForm6::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    drag.armed = false;
}

bool TForm6::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            Image1MouseDown(mouse->button(), mouse->modifiers(), at.x(), at.y());
            return true;
        }
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            Image1MouseMove(mouse->modifiers(), at.x(), at.y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            Image1MouseUp(mouse->button(), mouse->modifiers(), at.x(), at.y());
            return true;
        }
        default:
            break;
        }
    } else if (watched == Image2) {
        // A click: left button pressed and released over the entry area.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_image2Pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            return true;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_image2Pressed && mouse->button() == Qt::LeftButton
                && Image2->rect().contains(mouse->position().toPoint())) {
                m_image2Pressed = false;
                Image2Click();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm6::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        // Centred the first time only; afterwards it stays where it was dragged.
        m_placed = true;
        FormKit::centre(this);
    }
    QWidget::showEvent(event);
}
