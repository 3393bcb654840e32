/*
 * Builds the test window and turns its clicks into steps of one TestRun. A start clears the run
 * and the caption colours, loads the key of the topic that is current in the data module, enables
 * only the drawn number buttons and shows them. A number click selects that slot, opens its page
 * and shows its recorded answer. An answer click records it, and finish ends the run, hides the
 * numbers and asks the result window to show the counts. Every handler is connected through
 * ErrorHandler, and a one-second timer writes the date and time into the status bar.
 */
#include "Unit13.h"

#include "AppError.h"
#include "ErrorHandler.h"
#include "PageView.h"
#include "Resources.h"
#include "TestWindowsLayout.h"
#include "Unit2.h"
#include "Unit5.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace L = TestWindowsLayout;

// Points at the first TForm13 constructed and is cleared when that window goes; the result window
// reads the run through it.
TForm13 *Form13 = nullptr;

namespace {

void setCaptionColor(QPushButton *button, Qt::GlobalColor color)
{
    // Only the ButtonText role of the button's own palette changes, so caption colour carries the
    // progress shown in this window.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
}

QPushButton *makeButton(const ControlDesign &design, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    FormKit::apply(button, design);
    return button;
}

// The system's long time format without a time zone, which the clock's panel has no room for.
QString longTime(const QTime &time)
{
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Every 't' is removed and the double space that can leave is closed, e.g. "h:mm:ss t AP"
    // becomes "h:mm:ss  AP", then "h:mm:ss AP"; trimming removes a trailing space left by
    // "HH:mm:ss t".
    format.remove(u't').replace(u"  "_s, u" "_s);
    return locale.toString(time, format.trimmed());
}

} // namespace

TForm13::TForm13(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_run([](const QString &stored) {
        // Test paths from the database are resolved against the application folder as test
        // resources.
        return Resources::resolveStoredPath(AppDir::path(), stored, ResourceKind::Test);
    })
{
    setObjectName(u"Form13"_s);
    buildLayout();

    connect(BitBtn41, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm13::BitBtn41Click));
    connect(BitBtn42, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm13::BitBtn42Click));
    // Same order as answerButtons, so button i is connected to the handler that records code i +
    // 1.
    const std::array<void (TForm13::*)(), 5> answerHandlers { &TForm13::BitBtn43Click, &TForm13::BitBtn44Click,
        &TForm13::BitBtn45Click, &TForm13::BitBtn46Click, &TForm13::BitBtn47Click };
    for (std::size_t i = 0; i < answerButtons.size(); ++i) {
        connect(answerButtons[i], &QPushButton::clicked, this, ErrorHandler::slot(this, answerHandlers[i]));
    }
    // All number buttons share one handler, which is passed the clicked button so that the slot
    // number can be read from its caption.
    for (QPushButton *button : numberButtons) {
        connect(button, &QPushButton::clicked, this,
            [this, button] { ErrorHandler::guarded([this, button] { BitBtn1Click(button); }); });
    }
    connect(Timer1, &QTimer::timeout, this, ErrorHandler::slot(this, &TForm13::Timer1Timer));
    // The clock starts at construction, so the status bar is already current when the window is
    // first shown.
    Timer1->start();

    // Only the first window becomes Form13; a later one leaves the global as it is.
    if (!Form13) {
        Form13 = this;
    }
}

TForm13::~TForm13()
{
    if (Form13 == this) {
        Form13 = nullptr;
    }
}

void TForm13::buildLayout()
{
    setWindowTitle(u"Тестирование"_s);
    resize(L::TestClientWidth, L::TestClientHeight);
    setFont(FormKit::font(L::SerifFamilies, L::TestFontSize));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(L::Panel1Height);
    layout->addWidget(Panel1);

    BitBtn41 = makeButton(L::StartButton, Panel1);
    Label1 = new QLabel(Panel1);
    FormKit::apply(Label1, L::PromptLabel);
    for (std::size_t i = 0; i < answerButtons.size(); ++i) {
        answerButtons[i] = makeButton(L::AnswerButtons[i], Panel1);
    }
    BitBtn42 = makeButton(L::FinishButton, Panel1);

    // Panel2 sits inside Panel1 at a fixed place and stays hidden until a start succeeds.
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setGeometry(L::Panel2Place);
    Panel2->hide();
    for (int n = 1; n <= SlotCount; ++n) {
        auto *button = new QPushButton(QString::number(n), Panel2);
        // The object names run from BitBtn1 to BitBtn40, matching the captions.
        button->setObjectName(u"BitBtn"_s + QString::number(n));
        button->setGeometry(L::numberButtonPlace(n));
        numberButtons[n - 1] = button;
    }

    WebBrowser1 = new PageView(this);
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    layout->addWidget(WebBrowser1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(true);
    // Three fixed-width panels; the timer fills the first with the date and the second with the
    // time.
    for (std::size_t i = 0; i < statusPanels.size(); ++i) {
        statusPanels[i] = new QLabel(StatusBar1);
        statusPanels[i]->setFixedWidth(L::StatusPanelWidths[i]);
        StatusBar1->addWidget(statusPanels[i]);
    }
    layout->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
}

void TForm13::showEvent(QShowEvent *event)
{
    // Centred only on the first show, so a window the user moved keeps its place when shown again.
    if (!m_placed) {
        m_placed = true;
        FormKit::centre(this);
    }
    QWidget::showEvent(event);
}

void TForm13::openForCurrentTopic()
{
    // Without a data module or a usable test resource for the current topic, the window is neither
    // shown nor raised.
    if (!DataModule2 || !Resources::isUsable(*DataModule2->Turok, ResourceKind::Test)) {
        return;
    }
    show();
    raise();
    activateWindow();
}

void TForm13::BitBtn41Click()
{
    // The run and the number captions are cleared before the topic is checked, so a start that
    // throws leaves no earlier run behind; Panel2 and the start button change only after LoadRun
    // succeeds.
    m_run.ClearRun();
    for (QPushButton *button : numberButtons) {
        setCaptionColor(button, Qt::black);
    }
    showAnswer(0);

    // The topic current now, which need not be the one the window was opened for;
    // the result is recorded for it.
    const Table &urok = *DataModule2->Turok;
    const QVariant title = urok.value(u"urok"_s);
    const QVariant testPath = urok.value(u"test"_s);
    // A null or empty test field stops the start with an AppError naming the topic.
    if (testPath.isNull() || testPath.toString().isEmpty()) {
        throw AppError(u"У темы «%1» нет теста."_s.arg(title.toString()));
    }
    m_run.LoadRun(testPath.toString(), title);

    for (int n = 1; n <= SlotCount; ++n) {
        // Only buttons 1 to drawnCount are enabled: a 25-line key enables 1 to 25 and disables 26
        // to 40, while a 60-line key draws and enables all 40.
        numberButtons[n - 1]->setEnabled(n <= m_run.drawnCount());
    }
    Panel2->show();
    // The start button stays disabled until a finish succeeds, so a running run cannot be
    // restarted from this window.
    BitBtn41->setEnabled(false);
}

void TForm13::BitBtn1Click(QPushButton *sender)
{
    // The caption is the slot number; when SelectSlot returns nothing (no run, or a slot beyond
    // the drawn ones) the captions and the page stay as they were.
    const auto page = m_run.SelectSlot(sender->text().toInt());
    if (!page) {
        return;
    }
    // An opened number stays red until the next start resets all captions to black.
    setCaptionColor(sender, Qt::red);
    WebBrowser1->navigate(page->pagePath);
    // A slot never answered has code 0, which leaves every answer button black.
    showAnswer(page->chosen);
}

void TForm13::BitBtn43Click()
{
    answerClick(1);
}

void TForm13::BitBtn44Click()
{
    answerClick(2);
}

void TForm13::BitBtn45Click()
{
    answerClick(3);
}

void TForm13::BitBtn46Click()
{
    answerClick(4);
}

void TForm13::BitBtn47Click()
{
    answerClick(5);
}

// An answer that the run does not take (no run, or no number picked in it)
// leaves the buttons as they are, so that red always means a recorded answer.
void TForm13::answerClick(AnswerCode code)
{
    if (m_run.SetAnswer(code)) {
        showAnswer(code);
    }
}

void TForm13::showAnswer(AnswerCode code)
{
    for (std::size_t i = 0; i < answerButtons.size(); ++i) {
        // Code 3 turns C) red and the others black; code 0 matches no button.
        setCaptionColor(answerButtons[i], i + 1 == code ? Qt::red : Qt::black);
    }
}

void TForm13::BitBtn42Click()
{
    // A finish outside a run, such as a second click on finish, changes nothing and does not open
    // the result window.
    if (!m_run.FinishRun()) {
        return;
    }
    BitBtn41->setEnabled(true);
    Panel2->hide();
    showAnswer(0);
    // The result window is shown only when it exists; the run is finished either way.
    if (Form5) {
        Form5->showResult();
    }
}

void TForm13::Timer1Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The date uses the system's short format, and the time uses the long format with its zone
    // removed.
    statusPanels[0]->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat));
    statusPanels[1]->setText(longTime(now.time()));
}
