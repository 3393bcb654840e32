/*
 * Builds the calculator window from form1Layout and keeps pointers to its edits, parallel radio
 * button and result label, found by object name. Each click of Button1 passes the three typed
 * texts and the chosen connection to CurrentCalculation::resultText and shows the returned message
 * in Label6.
 */
#include "Unit1.h"

#include "Form1Layout.h"
#include "common/CurrentCalculation.h"
#include "FormKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace circuitcalc {

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    FormKit::build(this, form1Layout());
    m_voltage = findChild<QLineEdit *>(u"Edit1"_s);
    m_r1 = findChild<QLineEdit *>(u"Edit2"_s);
    m_r2 = findChild<QLineEdit *>(u"Edit3"_s);
    m_parallel = findChild<QRadioButton *>(u"RadioButton2"_s);
    m_result = findChild<QLabel *>(u"Label6"_s);
    connect(findChild<QPushButton *>(u"Button1"_s), &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::Button1Click()
{
    // Only RadioButton2 is read: when it is not checked, the circuit counts as series.
    const Connection connection = m_parallel->isChecked() ? Connection::Parallel : Connection::Series;
    m_result->setText(CurrentCalculation::resultText(m_voltage->text(), m_r1->text(), m_r2->text(), connection));
}

} // namespace circuitcalc
