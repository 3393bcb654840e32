#include "ChildCommands.h"

#include "MdbImport.h"
#include "Metafile.h"

#include <QCoreApplication>
#include <QFile>

namespace ChildCommands {

int run(int argc, char **argv)
{
    // No application object for the drawing: it needs none, and starting
    // fast is what keeps a picture quick.
    if (argc == 3 && qstrcmp(argv[1], Metafile::ChildCommand) == 0) {
        return Metafile::childMain(QFile::decodeName(argv[2]));
    }
    if (argc == 4 && qstrcmp(argv[1], MdbImport::ChildCommand) == 0) {
        QCoreApplication app(argc, argv); // the database driver wants one
        return MdbImport::childMain(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    }
    return -1;
}

} // namespace ChildCommands
