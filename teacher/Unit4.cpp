/*
 * Builds and runs the editor window, a fixed-size window that stays on top, with a lesson tab, a
 * journal tab, the results tab and the course tab. No data is read until bindTables hands over the
 * lesson table and the journal; until then topics() and journal() throw AppError, so a handler
 * that needs a table stops with a message instead of touching a null pointer. The lesson tab adds
 * and deletes topics, keeping the optional topic tree in step, and sets or clears seven resource
 * paths of the current topic. The journal tab filters, purges and prints the journal.
 */
#include "Unit4.h"

#include "AppError.h"
#include "DataControls.h"
#include "ErrorHandler.h"
#include "CourseTab.h"
#include "FileDialogs.h"
#include "JournalFilter.h"
#include "JournalPurge.h"
#include "LessonEditing.h"
#include "Messages.h"
#include "ResultsTab.h"
#include "Table.h"
#include "TestImport.h"
#include "Unit4Layout.h"
#include "Unit8.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The window's shared instance; the destructor resets it only while it still points at that
// window.
TForm4 *Form4 = nullptr;

namespace {

// Asks before a purge. Once the teacher says yes, a purge of a large journal
// takes a moment: the cursor shows the wait until the handler ends.
class PurgeQuestion {
public:
    PurgeQuestion() = default;
    // Copying or moving is disabled because the callback from confirm keeps a pointer to this
    // object.
    Q_DISABLE_COPY_MOVE(PurgeQuestion)
    ~PurgeQuestion()
    {
        // The override cursor is set at most once, so one restore undoes it. Being a handler's
        // local, the object restores the cursor even when the purge throws.
        if (m_waiting) {
            QGuiApplication::restoreOverrideCursor();
        }
    }

    JournalPurge::Confirm confirm()
    {
        // The callback must not outlive this object. Several yes answers during one purge still
        // set the wait cursor only once, through m_waiting.
        return [this](const QString &question) {
            const bool yes = Messages::instance().confirm(question);
            if (yes && !m_waiting) {
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                m_waiting = true;
            }
            return yes;
        };
    }

private:
    bool m_waiting = false;
};

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    // Base is the background role of entry fields and item views.
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

} // namespace

TForm4::TForm4(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"Form4"_s);
    setWindowTitle(Unit4Layout::Caption);
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(Unit4Layout::PageControlSize);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setGeometry(QRect(QPoint(0, 0), Unit4Layout::PageControlSize));
    // Pages are created without a parent; addTab makes the tab widget their parent.
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(u"TabSheet1"_s);
    PageControl1->addTab(TabSheet1, Unit4Layout::TabSheet1Caption);
    TabSheet6 = new QWidget();
    TabSheet6->setObjectName(u"TabSheet6"_s);
    PageControl1->addTab(TabSheet6, Unit4Layout::TabSheet6Caption);
    // The class's results, beside the designed tabs.
    ResultsSheet = new ResultsTab();
    ResultsSheet->setObjectName(u"ResultsSheet"_s);
    PageControl1->addTab(ResultsSheet, u"Успеваемость"_s);

    // The lesson and journal pages are filled before the course tab is added, so the course tab
    // comes last, after the results tab.
    buildLessonTab();
    buildJournalTab();
    CourseSheet = new CourseTab();
    CourseSheet->setObjectName(u"CourseSheet"_s);
    PageControl1->addTab(CourseSheet, Unit4Layout::CourseSheetCaption);

    // The journal is what the window opens on; afterwards the tab last
    // chosen stays.
    PageControl1->setCurrentWidget(TabSheet6);
}

TForm4::~TForm4()
{
    if (Form4 == this) {
        Form4 = nullptr;
    }
}

void TForm4::buildLessonTab()
{
    using namespace Unit4Layout;
    Panel4 = new QFrame(TabSheet1);
    Panel4->setObjectName(u"Panel4"_s);
    FormKit::raisePanel(Panel4);
    Panel4->setGeometry(Panel4Geometry);
    Panel5 = new QFrame(Panel4);
    Panel5->setObjectName(u"Panel5"_s);
    FormKit::raisePanel(Panel5);
    Panel5->setGeometry(Panel5Geometry);

    DBText1 = new DBText(Panel5);
    FormKit::apply(DBText1, Unit4Layout::DBText1);

    // Row i of ResourceRows fills the i-th member of each array, so these orders must match
    // ResourceRows, and ResourceRows may hold no more than seven rows.
    QPushButton *TForm4::*const chooseButtons[] = { &TForm4::Button13, &TForm4::Button14, &TForm4::Button15,
        &TForm4::Button16, &TForm4::Button17, &TForm4::Button18, &TForm4::Button19 };
    DBEdit *TForm4::*const editBoxes[] = { &TForm4::DBEdit1, &TForm4::DBEdit2, &TForm4::DBEdit3, &TForm4::DBEdit4,
        &TForm4::DBEdit5, &TForm4::DBEdit6, &TForm4::DBEdit7 };
    QPushButton *TForm4::*const clearButtons[] = { &TForm4::BitBtn1, &TForm4::BitBtn2, &TForm4::BitBtn3,
        &TForm4::BitBtn4, &TForm4::BitBtn5, &TForm4::BitBtn6, &TForm4::BitBtn7 };
    void (TForm4::*const chooseHandlers[])() = { &TForm4::Button13Click, &TForm4::Button14Click, &TForm4::Button15Click,
        &TForm4::Button16Click, &TForm4::Button17Click, &TForm4::Button18Click, &TForm4::Button19Click };
    void (TForm4::*const clearHandlers[])() = { &TForm4::BitBtn1Click, &TForm4::BitBtn2Click, &TForm4::BitBtn3Click,
        &TForm4::BitBtn4Click, &TForm4::BitBtn5Click, &TForm4::BitBtn6Click, &TForm4::BitBtn7Click };

    for (size_t i = 0; i < ResourceRows.size(); ++i) {
        const ResourceRow &row = ResourceRows[i];
        // Rows are spaced evenly: the third row (i = 2) sits at FirstRowY + 2 * RowStep.
        const int y = FirstRowY + int(i) * RowStep;
        // The last row's clear button takes LastClearButton's geometry instead of ClearButton's.
        const bool last = i + 1 == ResourceRows.size();

        auto *choose = new QPushButton(Panel5);
        FormKit::apply(choose, { row.chooseName, row.chooseCaption, ChooseButton.translated(0, y) });
        connect(choose, &QPushButton::clicked, this, ErrorHandler::slot(this, chooseHandlers[i]));
        this->*chooseButtons[i] = choose;

        auto *box = new DBEdit(Panel5);
        // Each box is named from row.editName; bindTables later finds a box's row by that name.
        FormKit::apply(box, { row.editName, {}, EditBox.translated(0, y) });
        setBackground(box, FormKit::Grey);
        this->*editBoxes[i] = box;

        auto *clear = new QPushButton(Panel5);
        FormKit::apply(clear,
            { row.clearName, ClearCaption, (last ? LastClearButton : ClearButton).translated(0, y), ClearFontPixels,
                true, FormKit::Red });
        connect(clear, &QPushButton::clicked, this, ErrorHandler::slot(this, clearHandlers[i]));
        this->*clearButtons[i] = clear;
    }

    Label1 = new QLabel(Panel4);
    FormKit::apply(Label1, Unit4Layout::Label1);
    ImportTestButton = new QPushButton(Panel4);
    FormKit::apply(ImportTestButton, Unit4Layout::ImportTestButton);
    connect(ImportTestButton, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm4::ImportTestButtonClick));
    Edit3 = new QLineEdit(Panel4);
    FormKit::apply(Edit3, Unit4Layout::Edit3);

    DBNavigator4 = new DBNavigator(DBNavigator::allButtons(), Panel4);
    DBNavigator4->setObjectName(u"DBNavigator4"_s);
    DBNavigator4->setGeometry(DBNavigator4Geometry);

    Button10 = new QPushButton(Panel4);
    FormKit::apply(Button10, Unit4Layout::Button10);
    connect(Button10, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm4::Button10Click));
    Button11 = new QPushButton(Panel4);
    FormKit::apply(Button11, Unit4Layout::Button11);
    connect(Button11, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm4::Button11Click));
    Button1 = new QPushButton(Panel4);
    FormKit::apply(Button1, Unit4Layout::Button1);
    connect(Button1, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm4::Button1Click));
    Button12 = new QPushButton(Panel4);
    FormKit::apply(Button12, Unit4Layout::Button12);
    connect(Button12, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm4::Button12Click));

    DBGrid5 = new DBGrid(TabSheet1);
    DBGrid5->setObjectName(u"DBGrid5"_s);
    DBGrid5->setGeometry(DBGrid5Geometry);
    DBGrid5->setReadOnlyBackground(FormKit::Grey);
    setBackground(DBGrid5, FormKit::Grey);
    // Bound to no table at first; bindTables binds it to urok with the same columns.
    DBGrid5->bind(nullptr, DBGrid5Columns);
}

void TForm4::buildJournalTab()
{
    using namespace Unit4Layout;
    // Unlike the lesson tab, this page uses a layout: the panel keeps a fixed height on top and
    // the grid takes the rest (stretch 1).
    auto *column = new QVBoxLayout(TabSheet6);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel7 = new QFrame(TabSheet6);
    Panel7->setObjectName(u"Panel7"_s);
    FormKit::raisePanel(Panel7);
    Panel7->setFixedHeight(Panel7Height);
    column->addWidget(Panel7);

    CheckBox1 = new QCheckBox(Panel7);
    FormKit::apply(CheckBox1, Unit4Layout::CheckBox1);
    // As with the designed check box, a change of state by any means counts.
    connect(CheckBox1, &QCheckBox::toggled, this, ErrorHandler::slot(this, &TForm4::CheckBox1Click));
    Label8 = new QLabel(Panel7);
    FormKit::apply(Label8, Unit4Layout::Label8);
    Edit1 = new QLineEdit(Panel7);
    FormKit::apply(Edit1, Unit4Layout::Edit1);
    connect(Edit1, &QLineEdit::textChanged, this, ErrorHandler::slot(this, &TForm4::Edit1Change));
    Label9 = new QLabel(Panel7);
    FormKit::apply(Label9, Unit4Layout::Label9);
    Edit2 = new QLineEdit(Panel7);
    FormKit::apply(Edit2, Unit4Layout::Edit2);
    // Both texts go through Edit1Change, so a change in either rebuilds the filter from the two
    // together.
    connect(Edit2, &QLineEdit::textChanged, this, ErrorHandler::slot(this, &TForm4::Edit1Change));
    Button20 = new QPushButton(Panel7);
    FormKit::apply(Button20, Unit4Layout::Button20);
    connect(Button20, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm4::Button20Click));
    Button21 = new QPushButton(Panel7);
    FormKit::apply(Button21, Unit4Layout::Button21);
    connect(Button21, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm4::Button21Click));
    Button2 = new QPushButton(Panel7);
    FormKit::apply(Button2, Unit4Layout::Button2);
    connect(Button2, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm4::Button2Click));
    DBNavigator7 = new DBNavigator(DBNavigator7Buttons, Panel7);
    DBNavigator7->setObjectName(u"DBNavigator7"_s);
    DBNavigator7->setGeometry(DBNavigator7Geometry);

    DBGrid4 = new DBGrid(TabSheet6);
    DBGrid4->setObjectName(u"DBGrid4"_s);
    setBackground(DBGrid4, FormKit::White);
    DBGrid4->setReadOnlyBackground(FormKit::Grey);
    // Bound to no table here; bindTables, or the first show, binds it to the journal.
    DBGrid4->bind(nullptr, DBGrid4Columns);
    column->addWidget(DBGrid4, 1);
}

void TForm4::setTopicTree(QTreeWidget *tree, std::function<void()> changed, const QIcon &nodeIcon)
{
    // The tree is optional: addTopic and Button1Click then change only the table.
    m_tree = tree;
    m_treeChanged = std::move(changed);
    m_nodeIcon = nodeIcon;
}

void TForm4::bindTables(Table *urok, Table *jurnal, bool journalOnShow)
{
    m_urok = urok;
    m_jurnal = jurnal;
    // With journalOnShow the journal's navigator and grid are bound only at the first showEvent;
    // the results tab gets the journal at once either way.
    m_journalBound = !journalOnShow;
    DBText1->bind(urok, u"urok"_s);
    for (DBEdit *box : { DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7 }) {
        // The row is dereferenced without a check, so every box's object name must match some
        // row's editName, as buildLessonTab sets it.
        const auto row = std::find_if(Unit4Layout::ResourceRows.begin(), Unit4Layout::ResourceRows.end(),
            [box](const Unit4Layout::ResourceRow &r) { return r.editName == box->objectName(); });
        box->bind(urok, Resources::fieldName(row->kind));
    }
    DBNavigator4->bind(urok);
    DBGrid5->bind(urok, Unit4Layout::DBGrid5Columns);
    if (!journalOnShow) {
        DBNavigator7->bind(jurnal);
        DBGrid4->bind(jurnal, Unit4Layout::DBGrid4Columns);
    }
    ResultsSheet->bindJournal(jurnal);
}

Table &TForm4::topics() const
{
    // Every lesson-tab handler reaches the table through here, so an unbound table gives a message
    // instead of a crash.
    if (!m_urok) {
        throw AppError(u"Таблица уроков не открыта"_s);
    }
    return *m_urok;
}

Table &TForm4::journal() const
{
    // The same guard for the journal-tab handlers.
    if (!m_jurnal) {
        throw AppError(u"Журнал не открыт"_s);
    }
    return *m_jurnal;
}

void TForm4::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The journal views are bound once, at the first show after bindTables asked for it.
    if (!m_journalBound && m_jurnal) {
        m_journalBound = true;
        DBNavigator7->bind(m_jurnal);
        DBGrid4->bind(m_jurnal, Unit4Layout::DBGrid4Columns);
    }
    // The window is centred only on its first show; later shows keep the place the user left it
    // at.
    if (m_placed) {
        return;
    }
    m_placed = true;
    FormKit::centre(this);
}

// --- the lesson tab ---------------------------------------------------------

void TForm4::addTopic(bool asChild)
{
    // Checked before anything is written, so that a title the tree file
    // cannot hold leaves neither a row nor a node.
    const QString title = LessonEditing::topicTitle(Edit3->text());
    // topics() throws before the insert when no table is bound, leaving neither a row nor a node.
    Table &urok = topics();
    urok.insert();
    urok.setValue(u"urok"_s, title);
    urok.post();
    if (!m_tree) {
        return;
    }
    auto *node = new QTreeWidgetItem(QStringList { title });
    node->setIcon(0, m_nodeIcon);
    QTreeWidgetItem *selected = m_tree->currentItem();
    // A child goes under the selected node, or to the top level when nothing is selected; a
    // sibling goes under the selected node's parent, which is the top level for a top-level node
    // or an empty selection.
    QTreeWidgetItem *parent = asChild ? selected : (selected ? selected->parent() : nullptr);
    if (parent) {
        parent->addChild(node);
    } else {
        m_tree->addTopLevelItem(node);
    }
    // Called only after the tree has changed, to report that change.
    if (m_treeChanged) {
        m_treeChanged();
    }
}

void TForm4::Button10Click()
{
    addTopic(false);
}

void TForm4::Button11Click()
{
    addTopic(true);
}

void TForm4::Button1Click()
{
    QTreeWidgetItem *node = m_tree ? m_tree->currentItem() : nullptr;
    if (!node) {
        return; // nothing selected: nothing to delete
    }
    Table &urok = topics();
    // The topic's row is found by its title; the node is still taken out of the tree when no row
    // matches.
    if (urok.locate(u"urok"_s, node->text(0))) {
        urok.remove();
    }
    // Taken out of the tree before it is destroyed: the tree then selects
    // another node, and topic selection runs for it while this one is whole.
    if (QTreeWidgetItem *parent = node->parent()) {
        parent->takeChild(parent->indexOfChild(node));
    } else {
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(node));
    }
    // Safe to delete only now that the node is out of the tree, as the comment above explains.
    delete node;
    if (m_treeChanged) {
        m_treeChanged();
    }
}

void TForm4::Button12Click()
{
    Table &urok = topics();
    // Posts only an edit in progress; with none pending the button does nothing.
    if (urok.isEditing()) {
        urok.post();
    }
}

void TForm4::attach(ResourceKind kind)
{
    // The row is dereferenced without a check, so every kind passed here must have its row in
    // ResourceRows.
    const auto row = std::find_if(Unit4Layout::ResourceRows.begin(), Unit4Layout::ResourceRows.end(),
        [kind](const Unit4Layout::ResourceRow &r) { return r.kind == kind; });
    FileDialogs::Request request;
    request.parent = this;
    request.directory = AppDir::path();
    request.filter = row->filter;
    request.previewPictures = row->pictureDialog;
    const QString chosen = FileDialogs::chooseFile(request);
    // Cancelling the dialog leaves the topic as it was.
    if (chosen.isEmpty()) {
        return;
    }
    Table &urok = topics();
    urok.edit();
    // The path is stored as LessonEditing::storedPath gives it for the application folder.
    urok.setValue(Resources::fieldName(kind), LessonEditing::storedPath(AppDir::path(), chosen));
    urok.post();
}

// The new test gets a folder of its own in the course and becomes the
// current topic's test at once.
void TForm4::ImportTestButtonClick()
{
    FileDialogs::Request request;
    request.parent = this;
    request.title = u"Импорт теста"_s;
    request.directory = AppDir::path();
    request.filter = Unit4Layout::ImportTestFilter;
    const QString chosen = FileDialogs::chooseFile(request);
    if (chosen.isEmpty()) {
        return;
    }
    // The import runs before the topic is edited, so a failed import leaves the topic's test as it
    // was.
    const QString folder = TestImport::freeFolderFor(AppDir::path(), chosen);
    const TestImport::ImportedTest test = TestImport::importFile(chosen, folder);
    Table &urok = topics();
    urok.edit();
    // The topic's test points at 1.htm inside the new folder.
    urok.setValue(Resources::fieldName(ResourceKind::Test),
        LessonEditing::storedPath(AppDir::path(), QDir(folder).filePath(u"1.htm"_s)));
    urok.post();
    // Reports the folder's own name and the number of questions imported; any skipped questions
    // are listed after a blank line.
    QString report = u"Тест собран в папке «%1»: вопросов %2."_s.arg(QDir(folder).dirName()).arg(test.questions.size());
    if (!test.skipped.isEmpty()) {
        report += u"\n\nПропущены вопросы других видов:\n"_s + TestImport::skippedReport(test).join(u'\n');
    }
    Messages::instance().inform(report);
}

void TForm4::detach(ResourceKind kind)
{
    Table &urok = topics();
    urok.edit();
    // The field is set to an empty string, not to null.
    urok.setValue(Resources::fieldName(kind), QString(u""_s));
    urok.post();
}

// Buttons 13 to 19 attach, in order, the kinds Htm, Jpg, Avi, Test, Mid, Wav and Exe.
void TForm4::Button13Click()
{
    attach(ResourceKind::Htm);
}

void TForm4::Button14Click()
{
    attach(ResourceKind::Jpg);
}

void TForm4::Button15Click()
{
    attach(ResourceKind::Avi);
}

void TForm4::Button16Click()
{
    attach(ResourceKind::Test);
}

void TForm4::Button17Click()
{
    attach(ResourceKind::Mid);
}

void TForm4::Button18Click()
{
    attach(ResourceKind::Wav);
}

void TForm4::Button19Click()
{
    attach(ResourceKind::Exe);
}

// BitBtn1 to BitBtn7 clear the same seven kinds, in the same order.
void TForm4::BitBtn1Click()
{
    detach(ResourceKind::Htm);
}

void TForm4::BitBtn2Click()
{
    detach(ResourceKind::Jpg);
}

void TForm4::BitBtn3Click()
{
    detach(ResourceKind::Avi);
}

void TForm4::BitBtn4Click()
{
    detach(ResourceKind::Test);
}

void TForm4::BitBtn5Click()
{
    detach(ResourceKind::Mid);
}

void TForm4::BitBtn6Click()
{
    detach(ResourceKind::Wav);
}

void TForm4::BitBtn7Click()
{
    detach(ResourceKind::Exe);
}

// --- the journal tab --------------------------------------------------------

void TForm4::Edit1Change()
{
    // The texts go over as values, never spliced into the condition.
    journal().setFilterClauses(JournalFilter(Edit1->text(), Edit2->text()).clauses());
}

void TForm4::CheckBox1Click()
{
    // Edit1Change runs after the switch, so the clauses are set again from the present texts
    // whichever way the box turned.
    journal().setFiltered(CheckBox1->isChecked());
    Edit1Change();
}

void TForm4::Button20Click()
{
    // The question object lives until the purge ends, so the wait cursor it may set is restored
    // even if the purge throws.
    PurgeQuestion question;
    // The purge is told whether the journal filter is on.
    JournalPurge::withoutPoints(journal(), CheckBox1->isChecked(), question.confirm());
}

void TForm4::Button21Click()
{
    PurgeQuestion question;
    // Purges every row in the journal's current view, after the same confirmation.
    JournalPurge::allInView(journal(), question.confirm());
}

void TForm4::Button2Click()
{
    // The report comes from the journal as it stands, with any filter applied.
    previewJournalReport(journal(), this);
}

#include "moc_Unit4.cpp"
