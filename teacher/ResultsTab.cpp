/*
 * The results tab of the teacher window: boxes for group, student, topic and a date range above
 * five pages (three tables and two charts), with export and chart buttons below. Nothing is
 * computed until the tab is shown: showEvent calls refresh, which on the first show after binding
 * builds missing indexes on a worker thread, then refills the boxes and marks every page stale.
 * Only the page in view is then computed through ResultsStatistics, and each other page when its
 * tab is chosen. m_filling mutes the boxes' change signals while their choices are refilled. Until
 * bindJournal gives a journal, refresh does nothing and statistics() throws.
 */
#include "ResultsTab.h"

#include "AppError.h"
#include "ErrorHandler.h"
#include "FileDialogs.h"
#include "PageView.h"
#include "ResultTableModel.h"
#include "Resources.h"
#include "ResultsCharts.h"
#include "ResultsStatistics.h"
#include "Table.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// First item of every box; chosen() treats index 0 as "no filter", so this text is never compared
// against data.
const QString AllItems = u"(все)"_s;

QTableView *newTable(ResultTableModel *model, QWidget *parent, const QString &name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    const auto &columns = model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Width is 7 pixels per unit of the column's declared width plus 8 of padding, capped at
        // 260: width 10 gives 78, width 40 would give 288 and is cut to 260.
        view->setColumnWidth(i, qMin(260, 7 * columns[i].width + 8));
    }
    return view;
}

QChartView *newChartView(QWidget *parent, const QString &name)
{
    auto *view = new QChartView(parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void setChart(QChartView *view, QChart *chart)
{
    // The view releases its previous chart without deleting it, so it is deleted here after the
    // swap; on the first call it is null and the delete does nothing.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

QList<ResultRow> collect(const std::function<void(const ResultVisitor &)> &run)
{
    QList<ResultRow> rows;
    // Turns a streamed query into a list for the model: every row the visitor receives is appended
    // in the order it arrives.
    run([&](const ResultRow &row) { rows.append(row); });
    return rows;
}

// Keeps the chosen text when the choices are filled anew.
void fillCombo(QComboBox *box, const QStringList &items)
{
    const QString chosen = box->currentText();
    box->clear();
    box->addItem(AllItems);
    box->addItems(items);
    // If the chosen text is no longer among the choices (for example a student outside the newly
    // chosen group), the box falls back to index 0, "(все)".
    const int index = box->findText(chosen, Qt::MatchExactly);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

QString chosen(const QComboBox *box)
{
    // Index 0 ("(все)") and -1 (an empty box) both give a null string, which leaves that field of
    // the filter unset.
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}

} // namespace

ResultsTab::ResultsTab(QWidget *parent)
    : QWidget(parent)
{
    build();
}

ResultsTab::~ResultsTab() = default;

void ResultsTab::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(4);
    const auto addBox = [&](const QString &caption, const QString &name) {
        filters->addWidget(new QLabel(caption, this));
        auto *box = new QComboBox(this);
        box->setObjectName(name);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        // Stretch factor 1 lets the three boxes share the spare width equally.
        filters->addWidget(box, 1);
        return box;
    };
    groupBox = addBox(u"Группа"_s, u"ResultsGroup"_s);
    studentBox = addBox(u"Учащийся"_s, u"ResultsStudent"_s);
    topicBox = addBox(u"Тема"_s, u"ResultsTopic"_s);
    const auto addDate = [&](const QString &caption, const QString &name, QCheckBox *&check, QDateEdit *&edit) {
        check = new QCheckBox(caption, this);
        check->setObjectName(name + u"On"_s);
        edit = new QDateEdit(QDate::currentDate(), this);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"dd.MM.yyyy"_s);
        // Disabled until its check box is ticked; filter() reads the date only while the box is
        // checked.
        edit->setEnabled(false);
        filters->addWidget(check);
        filters->addWidget(edit);
    };
    addDate(u"с"_s, u"ResultsFrom"_s, fromCheck, fromDate);
    addDate(u"по"_s, u"ResultsTo"_s, toCheck, toDate);
    column->addLayout(filters);

    studentsModel = new ResultTableModel(ResultsStatistics::studentColumns(), this);
    topicsModel = new ResultTableModel(ResultsStatistics::topicColumns(), this);
    questionsModel = new ResultTableModel(ResultsStatistics::questionColumns(), this);

    pages = new QTabWidget(this);
    pages->setObjectName(u"ResultsPages"_s);
    studentsView = newTable(studentsModel, pages, u"ResultsStudents"_s);
    topicsView = newTable(topicsModel, pages, u"ResultsTopics"_s);
    questionsView = newTable(questionsModel, pages, u"ResultsQuestions"_s);
    questionsView->setToolTip(u"Двойной щелчок открывает страницу вопроса"_s);
    pointsView = newChartView(pages, u"ResultsPointsChart"_s);
    marksView = newChartView(pages, u"ResultsMarksChart"_s);
    pages->addTab(studentsView, u"Учащиеся"_s);
    pages->addTab(topicsView, u"Темы"_s);
    pages->addTab(questionsView, u"Вопросы"_s);
    pages->addTab(pointsView, u"График учащегося"_s);
    pages->addTab(marksView, u"Оценки группы"_s);
    column->addWidget(pages, 1);

    auto *buttons = new QHBoxLayout;
    exportButton = new QPushButton(u"Выгрузить…"_s, this);
    exportButton->setObjectName(u"ResultsExport"_s);
    auto *menu = new QMenu(exportButton);
    const std::pair<QString, ResultsExport::Kind> kinds[] {
        { u"Журнал (как на вкладке «Журнал»)"_s, ResultsExport::Kind::Journal },
        { u"Таблицу учащихся"_s, ResultsExport::Kind::Students },
        { u"Таблицу тем"_s, ResultsExport::Kind::Topics },
        { u"Таблицу вопросов"_s, ResultsExport::Kind::Questions },
    };
    for (const auto &[caption, kind] : kinds) {
        QAction *action = menu->addAction(caption);
        // The kind travels as an int in the action's data and is converted back in the triggered
        // handler.
        action->setData(int(kind));
    }
    connect(menu, &QMenu::triggered, this, [this](QAction *action) {
        ErrorHandler::guarded([&] {
            const auto kind = ResultsExport::Kind(action->data().toInt());
            const QString path = FileDialogs::chooseFile({ this, u"Выгрузить"_s, AppDir::path(),
                u"Книга Excel|*.xlsx|Текст CSV|*.csv"_s, false, true, u"xlsx"_s });
            if (!path.isEmpty()) {
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                try {
                    exportTo(kind, path);
                } catch (...) {
                    // The wait cursor is restored before the error is rethrown to
                    // ErrorHandler::guarded, so the error is reported with the normal cursor.
                    QGuiApplication::restoreOverrideCursor();
                    throw;
                }
                QGuiApplication::restoreOverrideCursor();
            }
        });
    });
    exportButton->setMenu(menu);
    saveChartButton = new QPushButton(u"Сохранить график…"_s, this);
    saveChartButton->setObjectName(u"ResultsSaveChart"_s);
    printChartButton = new QPushButton(u"Печать графика"_s, this);
    printChartButton->setObjectName(u"ResultsPrintChart"_s);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    buttons->addWidget(saveChartButton);
    buttons->addWidget(printChartButton);
    column->addLayout(buttons);

    connect(saveChartButton, &QPushButton::clicked, this, ErrorHandler::slot(this, &ResultsTab::saveChartClicked));
    connect(printChartButton, &QPushButton::clicked, this, ErrorHandler::slot(this, &ResultsTab::printChartClicked));
    connect(questionsView, &QTableView::activated, this,
        [this](const QModelIndex &index) { ErrorHandler::guarded([&] { questionActivated(index); }); });
    const auto changed = [this] {
        // Ignored while boxes are being refilled, so clearing and refilling a box does not
        // recompute for every intermediate index; the code that refills them recomputes once
        // afterwards.
        if (!m_filling) {
            ErrorHandler::guarded([this] { recompute(); });
        }
    };
    connect(groupBox, &QComboBox::currentIndexChanged, this, [this, changed] {
        if (!m_filling) {
            // The student list is refilled for the new group first, so the recompute that follows
            // reads a student only if it still belongs to that group.
            ErrorHandler::guarded([this] { groupChanged(); });
            changed();
        }
    });
    connect(studentBox, &QComboBox::currentIndexChanged, this, changed);
    connect(topicBox, &QComboBox::currentIndexChanged, this, changed);
    for (auto [check, edit] : { std::pair { fromCheck, fromDate }, std::pair { toCheck, toDate } }) {
        connect(check, &QCheckBox::toggled, edit, &QWidget::setEnabled);
        connect(check, &QCheckBox::toggled, this, changed);
        connect(edit, &QDateEdit::dateChanged, this, changed);
    }
    // The chart buttons work only on the two chart pages; calling this once below disables them
    // for the students page shown first.
    const auto chartPage = [this] {
        const bool chart = currentChartView() != nullptr;
        saveChartButton->setEnabled(chart);
        printChartButton->setEnabled(chart);
    };
    connect(pages, &QTabWidget::currentChanged, this, chartPage);
    connect(
        pages, &QTabWidget::currentChanged, this, [this] { ErrorHandler::guarded([this] { computeShownPage(); }); });
    chartPage();
    // Empty charts so the chart pages have something to show before any data are computed.
    setChart(pointsView, ResultsCharts::pointsChart({}, {}));
    setChart(marksView, ResultsCharts::marksChart({}, {}));
}

void ResultsTab::bindJournal(Table *jurnal)
{
    m_jurnal = jurnal;
    // Passing null unbinds; a new journal resets m_prepared so its indexes are checked on the next
    // refresh.
    m_statistics = jurnal ? std::make_unique<ResultsStatistics>(jurnal->database()) : nullptr;
    m_prepared = false;
}

void ResultsTab::setPageOpener(std::function<void(const QString &)> open)
{
    m_openPage = std::move(open);
}

ResultsStatistics &ResultsTab::statistics() const
{
    if (!m_statistics) {
        // Callers run inside ErrorHandler::guarded, which reports this error.
        throw AppError(u"Журнал курса не открыт"_s);
    }
    return *m_statistics;
}

ResultsFilter ResultsTab::filter() const
{
    ResultsFilter f;
    f.group = chosen(groupBox);
    f.student = chosen(studentBox);
    f.topic = chosen(topicBox);
    if (fromCheck->isChecked()) {
        f.from = fromDate->date();
    }
    if (toCheck->isChecked()) {
        f.to = toDate->date();
    }
    return f;
}

void ResultsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Others write the journal while the tab is hidden.
    ErrorHandler::guarded([this] { refresh(); });
}

void ResultsTab::refresh()
{
    if (!m_statistics) {
        return;
    }
    if (!m_prepared) {
        // Set before preparing so that a journal which fails or refuses its indexes is not retried
        // on every show.
        m_prepared = true;
        prepareIndexes();
    }
    fillChoices();
    recompute();
}

void ResultsTab::prepareIndexes()
{
    QString source;
    try {
        // A failure to check the indexes is swallowed: every query still works, only slower.
        if (!m_jurnal || m_statistics->prepared()) {
            return;
        }
        source = m_jurnal->database().connectionName();
    } catch (const AppError &) {
        return;
    }
    // An old journal gets its indexes once, on a connection of its own in a
    // worker thread: the window keeps painting and says what it waits for.
    // A journal that cannot take them (read-only, locked) is only slower to
    // group.
    QThread *worker = QThread::create([source] {
        // A Qt database connection may only be used in the thread that opened it, so the worker
        // opens a clone under a name of its own.
        const QString name = source + u"-indexes"_s;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
            if (db.open()) {
                try {
                    ResultsStatistics(db).prepare();
                } catch (const AppError &) { }
            }
            // The inner block ends the last handle to the connection before removeDatabase, which
            // Qt requires for a clean removal.
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    QProgressDialog progress(u"Журнал курса готовится к подсчёту итогов. Это делается один раз "
                             "и на большом журнале занимает до минуты."_s,
        QString(), 0, 0, this);
    progress.setWindowTitle(u"Korvent"_s);
    progress.setWindowModality(Qt::WindowModal);
    // Preparation shorter than 300 ms shows no dialog at all.
    progress.setMinimumDuration(300);
    QEventLoop loop;
    // Queued: the quit arrives inside exec() even when the work is done first.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // The local loop keeps the window painting; the window-modal dialog blocks input to the window
    // meanwhile.
    loop.exec();
    // Waits until the thread has fully finished before it is deleted.
    worker->wait();
    delete worker;
}

void ResultsTab::fillChoices()
{
    // Set for the whole refill and reset on both paths, so a failing query does not leave the
    // boxes muted.
    m_filling = true;
    try {
        fillCombo(groupBox, statistics().groups());
        // The student list depends on the group choice just restored above.
        fillCombo(studentBox, statistics().studentNames(chosen(groupBox)));
        fillCombo(topicBox, statistics().courseTopics());
    } catch (...) {
        m_filling = false;
        throw;
    }
    m_filling = false;
}

void ResultsTab::groupChanged()
{
    m_filling = true;
    try {
        fillCombo(studentBox, statistics().studentNames(chosen(groupBox)));
    } catch (...) {
        m_filling = false;
        throw;
    }
    m_filling = false;
}

void ResultsTab::recompute()
{
    // Only the page in view is computed now; the others when they are shown.
    m_stale = { studentsView, topicsView, questionsView, pointsView, marksView };
    computeShownPage();
}

void ResultsTab::computeShownPage()
{
    QWidget *page = pages->currentWidget();
    // remove() returns false for a page already computed since the last recompute, so each page is
    // queried at most once per filter change.
    if (!m_statistics || !m_stale.remove(page)) {
        return;
    }
    // The filter is read when the page is computed, so a page shown later reflects the boxes as
    // they are then.
    const ResultsFilter f = filter();
    const ResultsStatistics &stats = statistics();
    if (page == studentsView) {
        studentsModel->setRows(collect([&](const ResultVisitor &v) { stats.students(f, v); }));
    } else if (page == topicsView) {
        topicsModel->setRows(collect([&](const ResultVisitor &v) { stats.topics(f, v); }));
    } else if (page == questionsView) {
        questionsModel->setRows(collect([&](const ResultVisitor &v) { stats.questions(f, v); }));
    } else if (page == pointsView) {
        setChart(pointsView, ResultsCharts::pointsChart(stats.studentPoints(f), f.student));
    } else if (page == marksView) {
        setChart(marksView, ResultsCharts::marksChart(stats.markDistribution(f), f.group));
    }
}

qint64 ResultsTab::exportTo(ResultsExport::Kind kind, const QString &path) const
{
    // The journal goes out as the journal tab shows it; the tables as this tab does.
    const bool journalView = kind == ResultsExport::Kind::Journal && m_jurnal && m_jurnal->filtered();
    const QList<FilterClause> clauses = journalView ? m_jurnal->filterClauses() : QList<FilterClause> {};
    const ResultsFilter f = kind == ResultsExport::Kind::Journal ? ResultsFilter {} : filter();
    return ResultsExport::write(statistics(), kind, path, f, clauses);
}

QChartView *ResultsTab::currentChartView() const
{
    QWidget *page = pages->currentWidget();
    // Null on the three table pages.
    return page == pointsView ? pointsView : page == marksView ? marksView : nullptr;
}

bool ResultsTab::saveChartPng(const QString &path) const
{
    QChartView *view = currentChartView();
    // False when no chart page is shown or the file cannot be written.
    return view && view->grab().save(path, "PNG");
}

void ResultsTab::printChart(QPrinter &printer) const
{
    QChartView *view = currentChartView();
    if (!view) {
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw AppError(u"Не удаётся начать печать"_s);
    }
    // The chart drawn anew at the page's size, its proportions kept.
    const QRect page = painter.viewport();
    QSize size = view->size();
    // For a view of 800x500 on a 4000x3000 page, scaling keeps the proportions and gives
    // 4000x2500, placed at the page's origin.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    // The window in the view's own coordinates maps the whole view onto the scaled viewport, so
    // the chart is drawn at printer resolution rather than copied as screen pixels.
    painter.setWindow(view->rect());
    view->render(&painter);
    painter.end();
}

void ResultsTab::saveChartClicked()
{
    const QString path = FileDialogs::chooseFile(
        { this, u"Сохранить график"_s, AppDir::path(), u"Рисунок PNG|*.png"_s, false, true, u"png"_s });
    if (!path.isEmpty() && !saveChartPng(path)) {
        throw AppError(u"Не удаётся записать файл \"%1\""_s.arg(path));
    }
}

void ResultsTab::printChartClicked()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        printChart(printer);
    }
}

QString ResultsTab::questionPage(int row) const
{
    // A row outside the table gives an empty path, on which questionActivated does nothing.
    if (row < 0 || row >= questionsModel->rowCount()) {
        return {};
    }
    const ResultRow &r = questionsModel->row(row);
    // The file name joins column 0's text and column 1's number with ".htm": "abc" and 12 give
    // "abc12.htm", resolved in the application directory as a test resource.
    return Resources::resolveStoredPath(AppDir::path(),
        r.value(0).toString() + QString::number(r.value(1).toLongLong()) + u".htm"_s, ResourceKind::Test);
}

void ResultsTab::questionActivated(const QModelIndex &index)
{
    const QString path = questionPage(index.row());
    if (path.isEmpty()) {
        return;
    }
    if (!Resources::fileExists(path)) {
        throw AppError(u"Страница вопроса не найдена: \"%1\""_s.arg(QDir::toNativeSeparators(path)));
    }
    // An installed opener takes the page; otherwise a separate window shows it.
    if (m_openPage) {
        m_openPage(path);
        return;
    }
    // One window is shared by every activation; it is deleted when closed, the QPointer then turns
    // null and the next activation creates a new one.
    static QPointer<PageView> window;
    if (!window) {
        window = new PageView;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(800, 600);
    }
    // The title carries the question number from column 1 of the activated row.
    window->setWindowTitle(u"Вопрос %1"_s.arg(questionsModel->row(index.row()).value(1).toLongLong()));
    window->navigate(path);
    window->show();
    window->raise();
}
