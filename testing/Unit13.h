#pragma once

#include "TestRun.h"

#include <QWidget>

#include <array>

class PageView;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;

// The test window: turns clicks into steps of the one test run, shows the
// question pages, and shows progress by the colour of button captions:
// numbers opened in this run are red, and the answer recorded for the
// current slot is the one red answer button.
class TForm13 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm13)

public:
    explicit TForm13(QWidget *parent = nullptr);
    ~TForm13() override;

    // The main window's test command: shows the window (to the front when it
    // is already shown) when the current topic's test file exists.
    void openForCurrentTopic();

    void BitBtn41Click(); // start
    void BitBtn1Click(QPushButton *sender); // any number button
    void BitBtn43Click(); // answers A) to E)
    void BitBtn44Click();
    void BitBtn45Click();
    void BitBtn46Click();
    void BitBtn47Click();
    void BitBtn42Click(); // finish
    void Timer1Timer();

    TestRun &run() { return m_run; }

    QFrame *Panel1 = nullptr;
    QPushButton *BitBtn41 = nullptr;
    QLabel *Label1 = nullptr;
    std::array<QPushButton *, 5> answerButtons {}; // in code order, A) first
    QPushButton *BitBtn42 = nullptr;
    QFrame *Panel2 = nullptr;
    std::array<QPushButton *, SlotCount> numberButtons {}; // the button captioned n at n - 1
    PageView *WebBrowser1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    std::array<QLabel *, 3> statusPanels {};
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void answerClick(AnswerCode code);
    void showAnswer(AnswerCode code);

    TestRun m_run;
    bool m_placed = false;
};

extern TForm13 *Form13;
