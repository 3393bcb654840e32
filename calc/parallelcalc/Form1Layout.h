/*
 * Gives the parallel calculator's window table as a fresh value.
 */
#pragma once

#include "FormDesign.h"

namespace parallelcalc {

FormDesign form1Layout();

} // namespace parallelcalc
