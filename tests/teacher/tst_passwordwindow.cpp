/*
 * Tests the password window TForm7 against a fresh SQLite course database built for each test.
 * Each test calls open with a description of the stored password row; open builds the schema,
 * fills the pas table and wires the window to the data module's Tpas table and to a hidden QAction
 * standing for the edit command. Access granted is read from that action's visibility, and
 * refusals are read from the info messages RecordingMessages captures once init installs it. check
 * and change also read the stored column back, to confirm that plain text is replaced by a hash
 * and that new passwords are written hashed.
 */
#include "CourseDatabase.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "Table.h"
#include "Unit2.h"
#include "Unit7.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The only info message a refused password should produce; check compares the whole info list
// against it.
const QString Wrong = u"Пароль неверный"_s;

// The password row as a course may hold it: "hash:<text>" the hash of the
// text, "plain:<text>" the text itself, "null" a row without a value, "none"
// no row at all.
QString makeDatabase(const QString &path, const QString &stored)
{
    // A named connection, so setup does not disturb the connection the data module opens later on
    // the same file.
    const QString connection = u"password-setup"_s;
    QString failure;
    {
        // The inner block destroys db and q before removeDatabase below, because Qt warns when a
        // connection is removed while handles to it still exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            CourseDatabase::createSchema(db);
            if (stored != u"none"_s) {
                // For "null" neither prefix matches, so value stays an invalid QVariant and binds
                // as SQL NULL. For example, "hash:x" binds PasswordHash::hash("x") through mid(5),
                // and "plain:qwerty" binds "qwerty" through mid(6).
                QVariant value;
                if (stored.startsWith(u"hash:"_s)) {
                    value = PasswordHash::hash(stored.mid(5));
                } else if (stored.startsWith(u"plain:"_s)) {
                    value = stored.mid(6);
                }
                QSqlQuery q(db);
                q.prepare(u"INSERT INTO pas (pas) VALUES (?)"_s);
                q.addBindValue(value);
                if (!q.exec()) {
                    failure = q.lastError().text();
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // Empty on success; otherwise it is the driver's error text, shown by QVERIFY2 in open.
    return failure;
}

} // namespace

class TestPasswordWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void closingStartsOver();
    void check_data();
    void check();
    void change_data();
    void change();

private:
    void open(const QString &stored);
    QVariant storedValue() const;
    bool accepts(const QString &typed);

    // Each test rebuilds these in open, and cleanup resets them in order: first the window, then
    // the action and table it was handed, then the directory holding the database file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataModule2> m_data;
    std::unique_ptr<TForm7> m_form;
    std::unique_ptr<QAction> m_n1;
    // Collects infos and errors in place of real message boxes while it is the Messages instance.
    RecordingMessages m_messages;
};

void TestPasswordWindow::init()
{
    m_messages.clear();
    Messages::setInstance(&m_messages);
}

void TestPasswordWindow::cleanup()
{
    m_form.reset();
    m_n1.reset();
    m_data.reset();
    m_dir.reset();
    Messages::setInstance(nullptr);
}

void TestPasswordWindow::open(const QString &stored)
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(u"db1.sqlite"_s);
    const QString failure = makeDatabase(path, stored);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_data = std::make_unique<TDataModule2>(path);
    m_n1 = std::make_unique<QAction>(u"Редактирование"_s);
    // Starts hidden, so that seeing it visible later can only mean the window granted editing.
    m_n1->setVisible(false);
    m_form = std::make_unique<TForm7>();
    m_form->setPasswordTable(m_data->Tpas);
    m_form->setEditCommand(m_n1.get());
}

// As written in the database file.
QVariant TestPasswordWindow::storedValue() const
{
    // Queries through the table's own connection, so writes made by the window are seen. A missing
    // row or a failed query yields the text "<no row>", which keeps the "none" case comparable.
    QSqlQuery q(m_data->Tpas->database());
    if (!q.exec(u"SELECT pas FROM pas"_s) || !q.next()) {
        return u"<no row>"_s;
    }
    return q.value(0);
}

// Asks the window with "Ок" on a fresh showing.
bool TestPasswordWindow::accepts(const QString &typed)
{
    // Shown again each time, because "Ок" closes the window whether the password is right or
    // wrong.
    m_form->show();
    m_form->Edit1->setText(typed);
    // Hidden before the click, so true can only come from this attempt. Messages are cleared
    // afterwards so they do not leak into the caller's checks.
    m_n1->setVisible(false);
    m_form->Button1->click();
    const bool granted = m_n1->isVisible();
    m_messages.clear();
    return granted;
}

void TestPasswordWindow::layout()
{
    open(u"hash:x"_s);
    TForm7 &w = *m_form;
    QCOMPARE(w.windowTitle(), u"Ввод пароля для редактирования"_s);
    QCOMPARE(w.size(), QSize(497, 73));
    // isVisibleTo checks the panel is hidden in the layout even though the window itself is not
    // shown yet.
    QVERIFY(!w.Panel2->isVisibleTo(&w));
    QCOMPARE(w.Panel1->geometry(), QRect(0, 0, 497, 73));
    QCOMPARE(w.Edit1->geometry(), QRect(184, 16, 297, 28));
    QCOMPARE(w.Button1->geometry(), QRect(184, 46, 297, 21));
    QCOMPARE(w.Button1->text(), u"Ок"_s);
    QCOMPARE(w.Button2->text(), u"Сменить пароль"_s);
    QCOMPARE(w.Button3->text(), u"Ввод"_s);
    QCOMPARE(w.Label3->text(), u"Подтвердите пароль"_s);
    QCOMPARE(w.Edit3->geometry(), QRect(184, 43, 297, 28));
    QCOMPARE(w.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QVERIFY(w.Label1->font().bold());
    QCOMPARE(w.Label1->font().pixelSize(), 16);
    // Every typed character shows as a star.
    for (QLineEdit *box : { w.Edit1, w.Edit2, w.Edit3 }) {
        box->setText(u"Пароль 1"_s);
        // "Пароль 1" has eight characters, space included, so eight stars are expected.
        QCOMPARE(box->displayText(), u"********"_s);
    }
}

void TestPasswordWindow::closingStartsOver()
{
    open(u"hash:x"_s);
    TForm7 &w = *m_form;
    w.show();
    w.Edit1->setText(u"x"_s);
    // "x" is the right password here, so the change panel opens and the height grows from 73 to
    // 177.
    w.Button2->click();
    QVERIFY(w.isVisible());
    QVERIFY(w.Panel2->isVisible());
    QCOMPARE(w.size(), QSize(497, 177));
    w.Edit2->setText(u"y"_s);
    w.Edit3->setText(u"z"_s);
    // Closing has to reset the panel, the height and all three fields before the next showing.
    w.close(); // the close box
    QVERIFY(!w.isVisible());
    w.show();
    QVERIFY(!w.Panel2->isVisible());
    QCOMPARE(w.size(), QSize(497, 73));
    QVERIFY(w.Edit1->text().isEmpty());
    QVERIFY(w.Edit2->text().isEmpty());
    QVERIFY(w.Edit3->text().isEmpty());
    QVERIFY(m_messages.infos.isEmpty());
    QVERIFY(!m_n1->isVisible()); // opening the change panel grants nothing
}

void TestPasswordWindow::check_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("changeButton"); // "Сменить пароль" instead of "Ок"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("exact") << u"hash:Учитель2024"_s << false << u"Учитель2024"_s << true;
    QTest::addRow("letter case") << u"hash:Учитель2024"_s << false << u"учитель2024"_s << false;
    QTest::addRow("trailing blank") << u"hash:Учитель2024"_s << false << u"Учитель2024 "_s << false;
    QTest::addRow("empty text for a password") << u"hash:Учитель2024"_s << false << QString() << false;
    // A hash of the empty text does match empty input, whereas the NULL field in the next rows
    // matches nothing, not even empty input.
    QTest::addRow("empty password") << u"hash:"_s << false << QString() << true;
    QTest::addRow("null field, empty text") << u"null"_s << false << QString() << false;
    // Typing the word "null" must not match a NULL field.
    QTest::addRow("null field, some text") << u"null"_s << false << u"null"_s << false;
    QTest::addRow("no row") << u"none"_s << false << QString() << false;
    QTest::addRow("plain text from an older course") << u"plain:qwerty"_s << false << u"qwerty"_s << true;
    QTest::addRow("plain text, letter case") << u"plain:qwerty"_s << false << u"QWERTY"_s << false;
    QTest::addRow("change, right password") << u"hash:qwerty"_s << true << u"qwerty"_s << true;
    QTest::addRow("change, wrong password") << u"hash:qwerty"_s << true << u"qwert"_s << false;
    QTest::addRow("change, plain text") << u"plain:Учитель2024"_s << true << u"Учитель2024"_s << true;
    QTest::addRow("change, null field") << u"null"_s << true << QString() << false;
}

void TestPasswordWindow::check()
{
    QFETCH(QString, stored);
    QFETCH(bool, changeButton);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    open(stored);
    TForm7 &w = *m_form;
    const QVariant before = storedValue();
    // Granted earlier: a wrong password confirmed with "Ок" takes it back.
    m_n1->setVisible(true);
    w.show();
    w.Edit1->setText(typed);
    (changeButton ? w.Button2 : w.Button1)->click();

    QCOMPARE(m_messages.infos, accepted ? QStringList() : QStringList { Wrong });
    QVERIFY(m_messages.errors.isEmpty());
    // The change button never touches the action. The window stays open with the typed text kept,
    // and Panel2 opens only for the right password.
    if (changeButton) {
        QVERIFY(m_n1->isVisible()); // untouched
        QVERIFY(w.isVisible()); // a wrong password can be corrected
        QCOMPARE(w.Panel2->isVisible(), accepted);
        QCOMPARE(w.height(), accepted ? 177 : 73);
        QCOMPARE(w.Edit1->text(), typed);
    } else {
        QCOMPARE(m_n1->isVisible(), accepted);
        QVERIFY(!w.isVisible());
        QVERIFY(w.Edit1->text().isEmpty());
    }

    const QVariant after = storedValue();
    // This applies to either button: "change, plain text" rehashes too. accepts then re-asks
    // through "Ок" against the new hash, where the upper-case text must fail.
    if (accepted && stored.startsWith(u"plain:"_s)) {
        // Replaced by its hash at the first success; the text is gone.
        QVERIFY2(PasswordHash::isHash(after.toString()), qPrintable(after.toString()));
        QVERIFY(PasswordHash::verify(after.toString(), typed));
        QVERIFY(accepts(typed));
        QVERIFY(!accepts(typed.toUpper()));
    } else {
        QCOMPARE(after, before);
    }
}

void TestPasswordWindow::change_data()
{
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addRow("matching") << u"Новый пароль"_s << u"Новый пароль"_s << u"Пароль успешно изменен"_s;
    QTest::addRow("both empty") << QString() << QString() << u"Пароль успешно изменен"_s;
    QTest::addRow("different") << u"Новый"_s << u"Новый1"_s << u"Пароли не совпадают"_s;
    QTest::addRow("letter case differs") << u"Новый"_s << u"новый"_s << u"Пароли не совпадают"_s;
}

void TestPasswordWindow::change()
{
    QFETCH(QString, newText);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    // Equal texts count as a match; the "both empty" row therefore stores a hash of the empty
    // text.
    const bool changed = newText == confirmation;

    open(u"hash:old"_s);
    TForm7 &w = *m_form;
    w.show();
    w.Edit1->setText(u"old"_s);
    w.Button2->click();
    QVERIFY(w.Panel2->isVisible());
    w.Edit2->setText(newText);
    w.Edit3->setText(confirmation);
    w.Button3->click();

    QCOMPARE(m_messages.infos, QStringList { message });
    QVERIFY(!w.isVisible());
    QVERIFY(!w.Panel2->isVisibleTo(&w));
    QCOMPARE(w.height(), 73);
    QVERIFY(w.Edit2->text().isEmpty() && w.Edit3->text().isEmpty());
    QVERIFY(!m_n1->isVisible()); // a change grants nothing

    const QString stored = storedValue().toString();
    // Always a hash: on a mismatch the old hash of "old" stays.
    QVERIFY(PasswordHash::isHash(stored));
    if (changed) {
        QVERIFY(stored != newText);
        QVERIFY(PasswordHash::verify(stored, newText));
    }
    // After a successful change only the new text opens editing; after a mismatch only "old" still
    // does.
    QCOMPARE(accepts(newText), changed);
    QCOMPARE(accepts(u"old"_s), !changed);
}

QTEST_MAIN(TestPasswordWindow)
#include "tst_passwordwindow.moc"
