#pragma once

#include "common/FormDesign.h"

namespace circuitcalc {

FormDesign form1Layout();

} // namespace circuitcalc
