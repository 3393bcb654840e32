#pragma once

#include "common/FormDesign.h"

namespace parallelcalc {

FormDesign form1Layout();

} // namespace parallelcalc
