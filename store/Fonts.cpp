/*
 * Maps the font families that course pages name to Liberation or DejaVu families, the first one
 * installed being used.
 */
#include "Fonts.h"

#include <QFont>
#include <QString>

using namespace Qt::StringLiterals;

namespace Fonts {

void installSubstitutions()
{
    QFont::insertSubstitutions(u"MS Sans Serif"_s, { u"Liberation Sans"_s, u"DejaVu Sans"_s });
    QFont::insertSubstitutions(u"Arial"_s, { u"Liberation Sans"_s, u"DejaVu Sans"_s });
    QFont::insertSubstitutions(u"Times New Roman"_s, { u"Liberation Serif"_s, u"DejaVu Serif"_s });
}

} // namespace Fonts
