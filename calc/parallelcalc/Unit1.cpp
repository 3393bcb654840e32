/*
 * Builds the parallel calculator's window from its table and answers the Calculate button. Each
 * click passes the three edits' texts to CurrentCalculation with a parallel connection and shows
 * the resulting text.
 */
#include "Unit1.h"

#include "Form1Layout.h"
#include "common/CurrentCalculation.h"
#include "FormKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace parallelcalc {

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    FormKit::build(this, form1Layout());
    // These names must match form1Layout's rows. The pointers are kept for every later click.
    m_voltage = findChild<QLineEdit *>(u"Edit2"_s);
    m_r1 = findChild<QLineEdit *>(u"Edit1"_s);
    m_r2 = findChild<QLineEdit *>(u"Edit3"_s);
    m_result = findChild<QLabel *>(u"Label6"_s);
    connect(findChild<QPushButton *>(u"Button1"_s), &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::Button1Click()
{
    m_result->setText(
        CurrentCalculation::resultText(m_voltage->text(), m_r1->text(), m_r2->text(), Connection::Parallel));
}

} // namespace parallelcalc
