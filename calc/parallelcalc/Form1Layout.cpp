/*
 * Describes the parallel-connection calculator's window as data for the form builder: its outer
 * size, screen position and font, and one row per control with its designed geometry and caption.
 * The window's constructor builds this table and then finds the three edits, the result label and
 * the button by the names given here, so renaming a row means renaming the lookup too.
 */
#include "Form1Layout.h"

using namespace Qt::StringLiterals;

namespace parallelcalc {

FormDesign form1Layout()
{
    using C = ControlDesign;
    FormDesign design;
    design.name = u"Form1"_s;
    design.caption = u"Сила тока"_s;
    // With the 4-pixel border on each side and the 19-pixel caption that FormBuilder::nominalFrame
    // describes, the client area is 356 by 255 pixels, which holds the lowest control, the button
    // ending at y = 241.
    design.outerSize = { 364, 282 };
    design.position = { 461, 292 };
    design.fontFamily = u"MS Sans Serif"_s;
    design.fontPixelSize = 13;
    // Edit2 holds the voltage and Edit1 the first resistance, which is why
    // the first resistance comes first in tab order.
    design.controls = {
        C::wrappedLabel(u"Label1"_s, { 8, 8, 321, 57 },
            u"Программа вычислит силу тока в электрической цепи, которая состоит из двух параллельно "
            u"соединенных сопротивлений (резисторов)"_s),
        C::label(u"Label2"_s, { 8, 88, 131, 16 }, u"Напряжение (вольт)"_s),
        C::edit(u"Edit2"_s, { 152, 80, 65, 24 }, 1),
        C::label(u"Label3"_s, { 8, 112, 107, 16 }, u"Сопротивление:"_s),
        C::label(u"Label4"_s, { 8, 144, 47, 16 }, u"R1 (Ом)"_s),
        C::edit(u"Edit1"_s, { 64, 136, 65, 24 }, 0),
        C::wrappedLabel(u"Label6"_s, { 160, 136, 121, 57 }),
        C::label(u"Label5"_s, { 8, 176, 47, 16 }, u"R2 (Ом)"_s),
        C::edit(u"Edit3"_s, { 64, 168, 65, 24 }, 2),
        C::button(u"Button1"_s, { 8, 216, 97, 25 }, u"Вычислить"_s, 3),
    };
    return design;
}

} // namespace parallelcalc
