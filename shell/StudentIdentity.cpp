/*
 * Asks Form6 for the name and group, giving empty text while Form6 is null.
 */
#include "StudentIdentity.h"

#include "Unit6.h"

namespace StudentIdentity {

QString name()
{
    return Form6 ? Form6->studentName() : QString();
}

QString group()
{
    return Form6 ? Form6->studentGroup() : QString();
}

} // namespace StudentIdentity
