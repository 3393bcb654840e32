#pragma once

#include "ResultsExport.h"
#include "ResultsFilter.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;
class ResultTableModel;
class ResultsStatistics;
class Table;

// The editor window's results tab: the class's progress per student, per
// topic and per question, and two charts, all following one filter. Every
// figure is computed by the database when the filter changes.
class ResultsTab : public QWidget {
    Q_OBJECT

public:
    explicit ResultsTab(QWidget *parent = nullptr);
    ~ResultsTab() override;

    // The journal whose database the figures come from; its filter, when on,
    // is the journal export's.
    void bindJournal(Table *jurnal);
    // Shows a question's page (the path of its file); by default in a window of its own.
    void setPageOpener(std::function<void(const QString &path)> open);

    ResultsFilter filter() const;
    // Fills the choices and recomputes everything.
    void refresh();

    // Exports one table to a CSV or XLSX file; gives the rows written.
    qint64 exportTo(ResultsExport::Kind kind, const QString &path) const;
    bool saveChartPng(const QString &path) const;
    void printChart(QPrinter &printer) const;
    // The page of the question in this row of the questions table.
    QString questionPage(int row) const;

    QComboBox *groupBox = nullptr;
    QComboBox *studentBox = nullptr;
    QComboBox *topicBox = nullptr;
    QCheckBox *fromCheck = nullptr;
    QDateEdit *fromDate = nullptr;
    QCheckBox *toCheck = nullptr;
    QDateEdit *toDate = nullptr;
    QTabWidget *pages = nullptr;
    QTableView *studentsView = nullptr;
    QTableView *topicsView = nullptr;
    QTableView *questionsView = nullptr;
    QChartView *pointsView = nullptr;
    QChartView *marksView = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *saveChartButton = nullptr;
    QPushButton *printChartButton = nullptr;

    ResultTableModel *studentsModel = nullptr;
    ResultTableModel *topicsModel = nullptr;
    ResultTableModel *questionsModel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void prepareIndexes();
    void fillChoices();
    void recompute();
    void computeShownPage();
    void groupChanged();
    void exportClicked();
    void saveChartClicked();
    void printChartClicked();
    void questionActivated(const QModelIndex &index);
    QChartView *currentChartView() const;
    ResultsStatistics &statistics() const;

    QPointer<Table> m_jurnal;
    std::unique_ptr<ResultsStatistics> m_statistics;
    std::function<void(const QString &)> m_openPage;
    bool m_filling = false;
    bool m_prepared = false;
    QSet<QWidget *> m_stale;
};
