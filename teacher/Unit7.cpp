/*
 * The password window. Panel1 takes the current password, and its two buttons check it through
 * PasswordStore over the password table. Ок sets the editing command's visibility from the result
 * and closes the window. "Сменить пароль" opens Panel2, where the new password is typed twice. The
 * window's fixed height follows Panel2's visibility: 73 when folded, 177 when open.
 */
#include "Unit7.h"

#include "AppError.h"
#include "ErrorHandler.h"
#include "Messages.h"
#include "PasswordStore.h"
#include "Unit7Layout.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Cleared by the destructor only while it still points at that instance.
TForm7 *Form7 = nullptr;

namespace {

// Password boxes show a star for every character typed.
class StarStyle : public QProxyStyle {
public:
    // Replaces only the password-character hint. Every other hint goes to the base style.
    int styleHint(
        StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return Unit7Layout::PasswordCharacter.unicode();
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// A title bar with only a close button, and a fixed-size hint, since the window's size is set by
// setChangePanelVisible.
TForm7::TForm7(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    using namespace Unit7Layout;
    setObjectName(u"Form7"_s);
    setWindowTitle(Caption);
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    FormKit::raisePanel(Panel1);
    Panel1->setGeometry(0, 0, ClientWidth, Panel1Height);
    QFont panelFont = Panel1->font();
    panelFont.setPixelSize(Panel1FontPixels);
    Panel1->setFont(panelFont);
    Label1 = new QLabel(Panel1);
    FormKit::apply(Label1, Unit7Layout::Label1);
    Edit1 = new QLineEdit(Panel1);
    FormKit::apply(Edit1, Unit7Layout::Edit1);
    Button1 = new QPushButton(Panel1);
    FormKit::apply(Button1, Unit7Layout::Button1);
    Button2 = new QPushButton(Panel1);
    FormKit::apply(Button2, Unit7Layout::Button2);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(u"Panel2"_s);
    FormKit::raisePanel(Panel2);
    Panel2->setGeometry(0, Panel1Height, ClientWidth, Panel2Height);
    Label2 = new QLabel(Panel2);
    FormKit::apply(Label2, Unit7Layout::Label2);
    Edit2 = new QLineEdit(Panel2);
    FormKit::apply(Edit2, Unit7Layout::Edit2);
    Label3 = new QLabel(Panel2);
    FormKit::apply(Label3, Unit7Layout::Label3);
    Edit3 = new QLineEdit(Panel2);
    FormKit::apply(Edit3, Unit7Layout::Edit3);
    Button3 = new QPushButton(Panel2);
    FormKit::apply(Button3, Unit7Layout::Button3);

    // The style goes after the boxes, so that it outlives them.
    auto *stars = new StarStyle();
    // Parenting to the window makes the window delete the style when it is destroyed.
    stars->setParent(this);
    // All three boxes share one style object.
    for (QLineEdit *box : { Edit1, Edit2, Edit3 }) {
        box->setStyle(stars);
        box->setEchoMode(QLineEdit::Password);
    }

    connect(Button1, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm7::Button1Click));
    connect(Button2, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm7::Button2Click));
    connect(Button3, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm7::Button3Click));

    // Starts folded, at 497 × 73.
    setChangePanelVisible(false);
}

TForm7::~TForm7()
{
    // Another instance being destroyed must not null a Form7 that points elsewhere.
    if (Form7 == this) {
        Form7 = nullptr;
    }
}

Table &TForm7::passwordTable() const
{
    // m_pas is a QPointer, so it also reads as null once the table object has been destroyed.
    if (!m_pas) {
        throw AppError(u"Таблица паролей не открыта"_s);
    }
    return *m_pas;
}

void TForm7::setChangePanelVisible(bool visible)
{
    Panel2->setVisible(visible);
    // Height 73 folded, 73 + 104 = 177 with Panel2 shown.
    setFixedSize(Unit7Layout::ClientWidth, Unit7Layout::Panel1Height + (visible ? Unit7Layout::Panel2Height : 0));
}

void TForm7::Button1Click()
{
    // The command's visibility is set on every press, so a wrong password also withdraws a grant
    // given earlier.
    const bool correct = PasswordStore(passwordTable()).check(Edit1->text());
    if (m_editCommand) {
        m_editCommand->setVisible(correct);
    }
    if (!correct) {
        Messages::instance().inform(Unit7Layout::WrongPassword);
    }
    // The window closes whether the password was right or wrong, and closeEvent empties the boxes.
    close();
}

void TForm7::Button2Click()
{
    // The window stays open on a wrong password, so the user can type again.
    if (PasswordStore(passwordTable()).check(Edit1->text())) {
        setChangePanelVisible(true);
    } else {
        Messages::instance().inform(Unit7Layout::WrongPassword);
    }
}

// The current password is not checked again here. Panel2 is shown only after Button2Click has
// accepted it.
void TForm7::Button3Click()
{
    // Two empty boxes count as a match and are passed on to change().
    if (Edit2->text() == Edit3->text()) {
        PasswordStore(passwordTable()).change(Edit2->text());
        Messages::instance().inform(Unit7Layout::Changed);
    } else {
        Messages::instance().inform(Unit7Layout::Mismatch);
    }
    // Folds and closes on both outcomes. On a mismatch nothing is stored, and the user must start
    // again from the current password.
    setChangePanelVisible(false);
    close();
}

void TForm7::closeEvent(QCloseEvent *event)
{
    // Every showing starts over: the current password must be typed again
    // before a change.
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    setChangePanelVisible(false);
    event->accept();
}

void TForm7::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred only on the first showing. Later showings keep wherever the user moved the window.
    if (m_placed) {
        return;
    }
    m_placed = true;
    FormKit::centre(this);
}

#include "moc_Unit7.cpp"
