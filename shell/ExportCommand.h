#pragma once

#include "CommandLine.h"

// --export-journal FILE [--group TEXT] [--from DATE] [--to DATE]: the journal
// of the course in the current directory to a CSV or XLSX file, without a
// display.
namespace ExportCommand {

CommandLine::Command exportJournal();

} // namespace ExportCommand
