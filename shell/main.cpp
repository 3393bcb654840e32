// Korvent: the program entry. `Korvent --help` lists the commands; without
// one it runs the course in the current directory.
#include "ChildCommands.h"
#include "CommandLine.h"
#include "CourseCommands.h"
#include "ExportCommand.h"

int main(int argc, char **argv)
{
    if (const int code = ChildCommands::run(argc, argv); code >= 0) {
        return code;
    }
    return CommandLine::run(argc, argv,
        {
            CourseCommands::newCourse(),
            CourseCommands::importTest(),
            CourseCommands::importMdb(),
            CourseCommands::uploadCourse(),
            ExportCommand::exportJournal(),
        },
        CourseCommands::openCourse);
}
