// Qt's own texts follow the desktop's language: run under C.UTF-8 and under
// ru_RU.UTF-8 (the "_ru" variant of this test).
#include "JournalDatabase.h"
#include "JournalFixture.h"
#include "JournalReport.h"
#include "ListRowSource.h"
#include "Messages.h"
#include "ReportPreview.h"
#include "Translations.h"
#include "Unit2.h"
#include "Unit4.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool russianDesktop()
{
    return QLocale::system().language() == QLocale::Russian;
}

QString withoutMnemonic(QString text)
{
    return text.remove(u'&');
}

} // namespace

class TestDesktopLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void purgeQuestionButtons();
    void previewTitle();
};

void TestDesktopLanguage::initTestCase()
{
    // What the program does at start.
    if (!Translations::installQt() && russianDesktop()) {
        QFAIL("Qt's Russian translations are missing: install qt6-translations-l10n");
    }
}

void TestDesktopLanguage::purgeQuestionButtons()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"db1.sqlite"_s);
    const QString failure = createJournalDatabase(path, JournalFixtureRows);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    TDataModule2 data(path);
    TForm4 form;
    form.bindTables(data.Turok, data.Tjurnal);
    form.show();
    Messages::setInstance(nullptr); // the real question box

    QStringList buttons;
    QString defaultButton;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (!box || !box->isVisible()) {
                continue;
            }
            for (QAbstractButton *b : box->buttons()) {
                buttons.append(withoutMnemonic(b->text()));
            }
            defaultButton = box->defaultButton() ? withoutMnemonic(box->defaultButton()->text()) : QString();
            box->button(QMessageBox::No)->click();
        }
    });
    answer.start(20);
    form.Button21->click();
    answer.stop();

    buttons.sort();
    const QStringList expected
        = russianDesktop() ? QStringList { u"Да"_s, u"Нет"_s } : QStringList { u"No"_s, u"Yes"_s };
    QCOMPARE(buttons, expected);
    QCOMPARE(defaultButton, russianDesktop() ? u"Нет"_s : u"No"_s);
    QCOMPARE(storedJournalKeys(data.Tjurnal->database()), AllJournalKeys);
}

void TestDesktopLanguage::previewTitle()
{
    JournalReport report;
    ListRowSource rows({ u"fio"_s, u"gruppa"_s, u"urok"_s, u"ocenka"_s, u"data"_s });
    rows.append({ u"Иванов"_s, u"П-21"_s, u"Закон Ома"_s, qint64(80), QDate(2024, 3, 1) });
    JournalReportPreview preview(report, report.layout(rows));
    QString title;
    QTimer::singleShot(0, this, [&] {
        title = preview.dialog()->windowTitle();
        preview.dialog()->reject();
    });
    preview.run();
    if (russianDesktop()) {
        QVERIFY2(title.startsWith(u"Просмотр печати"_s), qPrintable(title));
    } else {
        QVERIFY2(title.startsWith(u"Print Preview"_s), qPrintable(title));
    }
}

QTEST_MAIN(TestDesktopLanguage)
#include "tst_desktoplanguage.moc"
