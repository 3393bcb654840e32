#pragma once

#include "ReportTemplate.h"

// The journal printout "QuickRep1": a heading with the column captions, one
// ruled row per journal row and a line for the teacher's signature.
ReportTemplate journalReportTemplate();
