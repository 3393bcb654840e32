#pragma once

#include <QIcon>
#include <QList>

// The 16 x 16 pictures of the main window, drawn in code so that they scale
// cleanly and need no binary files.
namespace ShellIcons {

// The menu pictures, by index: 0 loudspeaker, 1 musical note, 2 web page,
// 3 film strip, 4 circuit drawing, 5 the word "ТЕСТ", 6 stacked windows with
// a green arrow.
QList<QIcon> menuImages();
// The tree pictures: 0 a topic, 1 the selected topic.
QList<QIcon> treeImages();
QIcon foldLeft();
QIcon foldRight();

} // namespace ShellIcons
