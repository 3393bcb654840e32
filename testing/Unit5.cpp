/*
 * Shows the result of the finished test run and records it. The window reads the counts and scores
 * from Form13's run whenever it is activated or asked to show a result, and leaves the three red
 * numbers empty unless that run is finished. Confirming hides both windows and, once per finished
 * run, writes a journal row with the percentage and one answer record per drawn slot. The
 * student's name and group are read through callbacks given to setStudentIdentity. Without a name,
 * no row is written, but the result still counts as recorded.
 */
#include "Unit5.h"

#include "AnswerRecord.h"
#include "ErrorHandler.h"
#include "Journal.h"
#include "TestWindowsLayout.h"
#include "Unit13.h"
#include "Unit2.h"

#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
namespace L = TestWindowsLayout;

// Set to the first TForm5 constructed and cleared by its destructor; the test window calls
// showResult through it.
TForm5 *Form5 = nullptr;

namespace {

QLabel *makeLabel(const L::Control &c, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf16(c.text), parent);
    label->setObjectName(QString::fromUtf16(c.name));
    label->setFont(L::font(L::SansFamilies, c.pixelSize, c.bold));
    // A design width of 0 means the label is placed at its left and top corner and sized to its
    // text; a positive width gives a fixed box such as the 81 x 29 right-count box.
    if (c.place.width > 0) {
        label->setGeometry(c.place.rect());
    } else {
        label->move(c.place.left, c.place.top);
        label->adjustSize();
    }
    return label;
}

} // namespace

TForm5::TForm5(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"Form5"_s);
    buildLayout();
    connect(Button1, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm5::Button1Click));
    if (!Form5) {
        Form5 = this;
    }
}

TForm5::~TForm5()
{
    if (Form5 == this) {
        Form5 = nullptr;
    }
}

void TForm5::buildLayout()
{
    setWindowTitle(u"Результат тестирования"_s);
    setFixedSize(L::ResultClientWidth, L::ResultClientHeight);
    setFont(L::font(L::SansFamilies, L::ResultFontSize));

    Label1 = makeLabel(L::ResultCaptions[0], this);
    Label2 = makeLabel(L::ResultCaptions[1], this);
    Label3 = makeLabel(L::ResultCaptions[2], this);
    Label4 = makeLabel(L::ResultNumbers[0], this);
    Label5 = makeLabel(L::ResultNumbers[1], this);
    Label6 = makeLabel(L::ResultNumbers[2], this);
    // Only the three number labels get red text; the captions keep the palette's default colour.
    for (QLabel *number : { Label4, Label5, Label6 }) {
        QPalette palette = number->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        number->setPalette(palette);
    }

    Button1 = new QPushButton(QString::fromUtf16(L::OkButton.text), this);
    Button1->setObjectName(QString::fromUtf16(L::OkButton.name));
    Button1->setGeometry(L::OkButton.place.rect());
    Button1->setFont(L::font(L::SansFamilies, L::OkButton.pixelSize, L::OkButton.bold));
}

void TForm5::setStudentIdentity(TextSource name, TextSource group)
{
    m_name = std::move(name);
    m_group = std::move(group);
}

void TForm5::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        L::centreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void TForm5::changeEvent(QEvent *event)
{
    // Refreshes the numbers each time the window becomes active, not when it loses activation;
    // errors go through ErrorHandler.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ErrorHandler::guarded([this] { FormActivate(); });
    }
    QWidget::changeEvent(event);
}

void TForm5::showResult()
{
    show();
    raise();
    activateWindow();
    // Activation may come later or not at all (the window may already be
    // active), and the numbers must be the new ones at once.
    FormActivate();
}

void TForm5::FormActivate()
{
    // Between a new start and its finish there is no result to show.
    const TestRun *run = Form13 ? &Form13->run() : nullptr;
    // Without a test window, or with its run idle or running, all three numbers are blank.
    const bool finished = run && run->phase() == TestRun::Phase::Finished;
    Label4->setText(finished ? QString::number(run->RightCount()) : QString());
    Label5->setText(finished ? QString::number(run->ScorePercent()) : QString());
    Label6->setText(finished ? QString::number(run->ScoreMark()) : QString());
}

void TForm5::Button1Click()
{
    if (Form13) {
        Form13->hide();
        TestRun &run = Form13->run();
        // One finished run gives one row, however often it is confirmed.
        if (run.hasUnrecordedResult()) {
            // With no name callback or an empty name no row is written, yet the result is still
            // marked recorded below and is never written later.
            if (m_name && !m_name().isEmpty()) {
                writeResultRow();
            }
            run.markResultRecorded();
        }
    }
    hide();
}

void TForm5::writeResultRow()
{
    const TestRun &run = Form13->run();
    Journal::Row row;
    row.name = m_name();
    // The group is optional and becomes an empty string when no source was given.
    row.group = m_group ? m_group() : QString();
    // The topic whose test was started, wherever the main window has moved since.
    row.topic = run.runTopic().toString();
    // The journal stores the percentage, not the mark.
    row.points = run.ScorePercent();
    // The run's answers go with its row: both are written or neither.
    QList<AnswerRecord::Answer> answers;
    // Only the drawn slots are recorded: for 25 drawn slots, answers 1 to 25, each with its
    // question, chosen and correct codes; an unanswered slot keeps code 0.
    for (int k = 1; k <= run.drawnCount(); ++k) {
        const TestSlot &slot = run.slot(k);
        answers.append({ k, slot.Question, slot.Chosen, slot.Correct });
    }
    Table &jurnal = *DataModule2->Tjurnal;
    QSqlDatabase db = jurnal.database();
    // writeResult passes the new row's key to the callback, which writes the answers through the
    // journal table's own connection, tagged with the run's test folder.
    Journal::writeResult(jurnal, row, [&](qint64 key) { AnswerRecord::write(db, key, run.testFolder(), answers); });
}
