/*
 * Describes the current calculator's window as data: caption, outer size, position, font and each
 * control with its rectangle, text and trailing number. FormKit::build in Unit1.cpp turns this
 * into widgets, and TForm1 finds the edits, the parallel radio button, the result label and the
 * button by the names given here, so a renamed control here breaks those lookups.
 */
#include "Form1Layout.h"

using namespace Qt::StringLiterals;

namespace circuitcalc {

FormDesign form1Layout()
{
    using C = ControlDesign;
    FormDesign design;
    design.name = u"Form1"_s;
    design.caption = u"Сила тока"_s;
    design.outerSize = { 300, 260 };
    design.position = { 293, 179 };
    design.fontFamily = u"MS Sans Serif"_s;
    design.fontPixelSize = 11;
    // Left edges as designed, with the window scrolled 10 pixels; they show
    // 10 pixels further right.
    design.designScrollX = 10;
    design.controls = {
        C::wrappedLabel(u"Label1"_s, { -2, 8, 273, 33 },
            u"Программа вычислит силу тока в электрической цепи, которая состоит из двух сопротивлений."_s),
        C::label(u"Label2"_s, { -2, 64, 102, 13 }, u"Напряжение (вольт)"_s),
        C::edit(u"Edit1"_s, { 110, 56, 49, 21 }, 0),
        C::label(u"Label3"_s, { -2, 88, 81, 13 }, u"Сопротивление:"_s),
        C::label(u"Label4"_s, { -2, 120, 39, 13 }, u"R1 (Ом)"_s),
        C::edit(u"Edit2"_s, { 46, 112, 65, 21 }, 1),
        C::label(u"Label5"_s, { -2, 152, 39, 13 }, u"R2 (Ом)"_s),
        C::edit(u"Edit3"_s, { 46, 144, 65, 21 }, 2),
        C::button(u"Button1"_s, { -2, 192, 75, 25 }, u"Вычислить"_s, 3),
        C::wrappedLabel(u"Label6"_s, { 86, 192, 185, 25 }),
        C::groupBox(u"GroupBox1"_s, { 134, 88, 137, 89 }, u"Тип соединения"_s, 4),
        C::radioButton(u"RadioButton1"_s, { 8, 24, 113, 17 }, u"последовательное"_s, u"GroupBox1"_s, true),
        C::radioButton(u"RadioButton2"_s, { 8, 56, 113, 17 }, u"параллельное"_s, u"GroupBox1"_s, false),
    };
    return design;
}

} // namespace circuitcalc
