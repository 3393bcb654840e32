/*
 * Declares the function that builds the calculator window's layout.
 */
#pragma once

#include "FormDesign.h"

namespace circuitcalc {

FormDesign form1Layout();

} // namespace circuitcalc
