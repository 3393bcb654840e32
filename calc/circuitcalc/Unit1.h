/*
 * Declares the series/parallel calculator window, which keeps pointers to child controls found
 * after its form is built and recomputes the current on each click.
 */
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace circuitcalc {

// The window of the series/parallel calculator.
class TForm1 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    explicit TForm1(QWidget *parent = nullptr);

private:
    void Button1Click();

    QLineEdit *m_voltage = nullptr;
    QLineEdit *m_r1 = nullptr;
    QLineEdit *m_r2 = nullptr;
    QRadioButton *m_parallel = nullptr;
    QLabel *m_result = nullptr;
};

} // namespace circuitcalc
